#pragma once

#include <QList>
#include <QRect>
#include <optional>

#include "app/WindowPlacement.h"

// The restored window rectangle a stored placement describes, or nothing when
// it is degenerate (no width, no height, or beyond any real screen's size).
std::optional<QRect> normalRectOf(const WindowPlacement& placement);

// A window that lies wholly off every screen is moved onto the nearest one
// (and shrunk to fit it); a window that shows on some screen stays put.
QRect placeOnScreens(const QRect& window, const QList<QRect>& screens);
