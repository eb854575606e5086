/*
 * Fetches an http address through the download function of a separately loaded module, passing the
 * fetcher's time and size limits.
 */
#include "zyr/control/HttpFetcher.h"

#include "zyr/control/HttpDownload.h"
#include "zyr/control/ModuleLoader.h"

namespace zyr {

namespace {

HttpDownloadFunction downloadFunction(QString& error) {
  static QString loadError;
  // Loaded once, on the first call; a failed load is not retried and its message is reused by
  // later calls.
  static const auto download = reinterpret_cast<HttpDownloadFunction>(
      loadModuleFunction(kHttpModuleFile, kHttpDownloadFunction, loadError));
  if (!download) error = QStringLiteral("HTTP support is not available: %1").arg(loadError);
  return download;
}

}  // namespace

bool HttpFetcher::fetch(const QString& url, QByteArray& body, QString& error) const {
  body.clear();
  error.clear();
  const HttpDownloadFunction download = downloadFunction(error);
  return download && download(url, m_timeoutMs, m_maxBytes, body, error);
}

}  // namespace zyr
