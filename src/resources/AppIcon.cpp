#include "resources/AppIcon.h"

namespace res {

QIcon appIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    icon.addFile(QStringLiteral(":/icons/pelmora-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace res
