#pragma once

#include <QIcon>

namespace res {

// The program's icon in every size rendered at build time.
QIcon appIcon();

}  // namespace res
