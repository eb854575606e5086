// The module libzyr_http.so: the download itself, so that the network
// libraries load only when an "http://" name is first played.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <type_traits>

#include "zyr/control/HttpDownload.h"

extern "C" Q_DECL_EXPORT bool zyr_http_download(const QString& url, int timeoutMs, qint64 maxBytes,
                                                QByteArray& body, QString& error) {
  // Both outputs are cleared first, so a failure never leaves an earlier body or message behind.
  body.clear();
  error.clear();
  const QUrl address(url);
  // Only plain http addresses with a host are taken; https or a bare path fails here.
  if (!address.isValid() || address.scheme() != QLatin1String("http") || address.host().isEmpty()) {
    error = QStringLiteral("invalid address");
    return false;
  }
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(address);
  // Redirects are followed unless they would go from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool timedOut = false;
  bool tooLarge = false;
  // Records why the download stopped, then aborts; the abort makes the reply finish, which quits
  // the loop.
  auto giveUp = [&](bool& why) {
    why = true;
    reply->abort();
  };
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { giveUp(timedOut); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the cap stops the download before any of the body arrives.
    if (length.isValid() && length.toLongLong() > maxBytes) giveUp(tooLarge);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    body += reply->readAll();
    if (body.size() > maxBytes) giveUp(tooLarge);
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  deadline.start(timeoutMs);
  // Skipped for a reply already finished, whose finished signal would not come again to quit the
  // loop.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!tooLarge && !timedOut) body += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Timeout and size are checked first because the abort also sets a network error. A 404 answer
  // has status 404 and reads "HTTP status 404"; a refused connection has status 0 and keeps Qt's
  // message.
  if (timedOut) error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
  else if (tooLarge) error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
  else if (reply->error() != QNetworkReply::NoError && status == 0) error = reply->errorString();
  else if (status < 200 || status > 299) error = QStringLiteral("HTTP status %1").arg(status);
  else if (body.size() > maxBytes) error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
  const bool ok = error.isEmpty();
  // Deleted while the manager it came from still exists.
  delete reply;
  if (!ok) body.clear();
  return ok;
}

static_assert(std::is_same_v<decltype(&zyr_http_download), zyr::HttpDownloadFunction>);
