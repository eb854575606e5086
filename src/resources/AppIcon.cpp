/*
 * Builds the program's icons from raw images stored as Qt resources. Each resource's bytes go
 * through rawimage::decode and then into a QPixmap, so a resource that decode refuses becomes a
 * null pixmap.
 */
#include "resources/AppIcon.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QResource>

#include "resources/RawImage.h"

namespace res {

namespace {

QPixmap builtInImage(const QString& path) {
  return QPixmap::fromImage(rawimage::decode(QResource(path).uncompressedData()));
}

}  // namespace

QIcon appIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    icon.addPixmap(builtInImage(QStringLiteral(":/icons/pelmora-%1.argb").arg(size)));
  }
  return icon;
}

QIcon toolBarIcon(QLatin1StringView name) {
  const QString path = QStringLiteral(":/toolbar/%1").arg(name);
  QIcon icon(builtInImage(path + QStringLiteral(".argb")));
  // qGuiApp is null before a QGuiApplication exists, so it is checked first. The @2x pixmap is
  // tagged with ratio 2, which lets QIcon use it on scaled screens at the same logical size.
  if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
    QPixmap doubled = builtInImage(path + QStringLiteral("@2x.argb"));
    doubled.setDevicePixelRatio(2.0);
    icon.addPixmap(doubled);
  }
  return icon;
}

}  // namespace res
