#include "zyr/control/HttpFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace zyr {

bool HttpFetcher::fetch(const QString& url, QByteArray& body, QString& error) const {
  body.clear();
  error.clear();
  const QUrl address(url);
  if (!address.isValid() || address.scheme() != QLatin1String("http") || address.host().isEmpty()) {
    error = QStringLiteral("invalid address");
    return false;
  }
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool timedOut = false;
  bool tooLarge = false;
  auto giveUp = [&](bool& why) {
    why = true;
    reply->abort();
  };
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { giveUp(timedOut); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBytes) giveUp(tooLarge);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    body += reply->readAll();
    if (body.size() > m_maxBytes) giveUp(tooLarge);
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  deadline.start(m_timeoutMs);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!tooLarge && !timedOut) body += reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (timedOut) error = QStringLiteral("no answer within %1 ms").arg(m_timeoutMs);
  else if (tooLarge) error = QStringLiteral("larger than %1 bytes").arg(m_maxBytes);
  else if (reply->error() != QNetworkReply::NoError && status == 0) error = reply->errorString();
  else if (status < 200 || status > 299) error = QStringLiteral("HTTP status %1").arg(status);
  else if (body.size() > m_maxBytes) error = QStringLiteral("larger than %1 bytes").arg(m_maxBytes);
  const bool ok = error.isEmpty();
  delete reply;
  if (!ok) body.clear();
  return ok;
}

}  // namespace zyr
