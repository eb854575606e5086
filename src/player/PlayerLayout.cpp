#include "player/PlayerLayout.h"

#include <QString>
#include <algorithm>
#include <climits>

namespace {

// Toward zero, kept inside int: absurd sizes must not make the conversion
// undefined.
int truncateToInt(double value) {
  return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

}  // namespace

PlayerPlacement PlacePlayer(int animationWidth, int animationHeight, int clientWidth,
                            int clientHeight) {
  const int cx = clientWidth;
  const int cy = clientHeight;
  if (animationWidth == 0 || animationHeight == 0) {
    return {QRect(cx / 10, cy / 10, cx * 8 / 10, cy * 8 / 10), false};
  }
  const double animationRatio = double(animationWidth) / double(animationHeight);
  const double paneRatio = double(cx) / double(cy);
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  if (animationRatio < paneRatio) {
    top = cy / 10;
    height = cy * 8 / 10;
    width = truncateToInt(height * animationRatio);
    left = (cx - width) / 2;
  } else {
    left = cx / 10;
    width = cx * 8 / 10;
    height = truncateToInt(width / animationRatio);
    top = (cy - height) / 2;
  }
  return {QRect(left, top, width, height), true};
}

QString PlayerSizeText(int width, int height) {
  return QString::asprintf("%3d x %3d", width, height);
}
