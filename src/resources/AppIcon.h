#pragma once

#include <QIcon>

namespace res {

// The program's icon in every size rendered at build time.
QIcon appIcon();
// A toolbar image by its name (":/toolbar/NAME.argb"), with its
// double-size version on screens that scale.
QIcon toolBarIcon(QLatin1StringView name);

}  // namespace res
