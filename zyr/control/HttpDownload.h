#pragma once

#include <QByteArray>
#include <QString>

// The download of one "http://" address, built as the module libzyr_http.so
// that HttpFetcher opens on first use.
namespace zyr {

inline constexpr const char* kHttpModuleFile = "libzyr_http.so";
inline constexpr const char* kHttpDownloadFunction = "zyr_http_download";

// The body of a successful (2xx) answer; false with `error` set otherwise.
using HttpDownloadFunction = bool (*)(const QString& url, int timeoutMs, qint64 maxBytes,
                                      QByteArray& body, QString& error);

}  // namespace zyr
