#pragma once

#include <QByteArray>
#include <QString>

namespace zyr {

// Downloads one "http://" address synchronously, within a time limit and a
// size cap. While it waits it runs a local event loop that keeps timers,
// painting and the network going but holds back user input, so a click or
// key cannot start something else in the middle of a load.
class HttpFetcher {
 public:
  static constexpr int kDefaultTimeoutMs = 20000;
  static constexpr qint64 kDefaultMaxBytes = 256ll * 1024 * 1024;

  HttpFetcher(int timeoutMs = kDefaultTimeoutMs, qint64 maxBytes = kDefaultMaxBytes)
      : m_timeoutMs(timeoutMs), m_maxBytes(maxBytes) {}

  // The body of a successful (2xx) answer; false with `error` set otherwise.
  bool fetch(const QString& url, QByteArray& body, QString& error) const;

 private:
  int m_timeoutMs;
  qint64 m_maxBytes;
};

}  // namespace zyr
