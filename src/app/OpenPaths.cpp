#include "app/OpenPaths.h"

#include "common/LocalPath.h"

namespace openpaths {

QStringList localPathsOf(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // Decoded from the encoded form, byte by byte: a name that is not UTF-8
    // keeps its bytes.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) paths.append(localpath::fromBytes(bytes));
  }
  return paths;
}

bool isListFileName(const QString& path) {
  return path.endsWith(QStringLiteral(".orbl"), Qt::CaseInsensitive);
}

bool opensAsListFile(const QStringList& paths) {
  return paths.size() == 1 && isListFileName(paths.front());
}

}  // namespace openpaths
