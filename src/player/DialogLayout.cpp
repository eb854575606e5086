/*
 * Scales a rectangle given in dialog units to pixels, one edge at a time, and rebuilds the width
 * and height from the scaled edges.
 */
#include "player/DialogLayout.h"

namespace {

int scaleEdge(int units, int templateUnits, int pixels) {
  if (templateUnits <= 0) return 0;
  // Rounds to the nearest pixel for non-negative edges, e.g. 3 units of an 8-unit template shown
  // 10 pixels wide: (60 + 8) / 16 = 4, i.e. 3.75 rounded.
  return (2 * units * pixels + templateUnits) / (2 * templateUnits);
}

}  // namespace

QRect ScaleDialogRect(const QRect& units, const QSize& templateUnits, const QSize& pixels) {
  const int left = scaleEdge(units.left(), templateUnits.width(), pixels.width());
  const int top = scaleEdge(units.top(), templateUnits.height(), pixels.height());
  const int right = scaleEdge(units.left() + units.width(), templateUnits.width(), pixels.width());
  const int bottom =
      scaleEdge(units.top() + units.height(), templateUnits.height(), pixels.height());
  return QRect(left, top, right - left, bottom - top);
}
