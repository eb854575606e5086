/*
 * Computes where the player control goes, either in the view or on a whole screen, and formats the
 * position and size texts. Only the aspect ratios are compared in doubles; the boxes themselves
 * come from truncating integer arithmetic.
 */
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
    // E.g. a 1000 x 500 client gives (100, 50, 800, 400).
    return {QRect(cx / 10, cy / 10, cx * 8 / 10, cy * 8 / 10), false};
  }
  const double animationRatio = double(animationWidth) / double(animationHeight);
  const double paneRatio = double(cx) / double(cy);
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // When the animation is narrower than the pane, the height is fixed and the width follows: 4:3
  // in 1000 x 500 gives height 400, width 533 and left 233.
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

QRect PlaceFullScreenPlayer(int animationWidth, int animationHeight, int screenWidth,
                            int screenHeight) {
  if (animationWidth <= 0 || animationHeight <= 0) return {};
  int width = animationWidth;
  int height = animationHeight;
  if (width > screenWidth || height > screenHeight) {
    // Integer products: no rounding makes the picture overflow the screen.
    if (qint64(animationWidth) * screenHeight < qint64(screenWidth) * animationHeight) {
      height = screenHeight;
      width = int(qint64(screenHeight) * animationWidth / animationHeight);
    } else {
      width = screenWidth;
      height = int(qint64(screenWidth) * animationHeight / animationWidth);
    }
  }
  return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

QString FramePositionText(int frame, int frameCount, int frameMs) {
  if (frameCount <= 0) return {};
  // E.g. frameMs 2050 is shown as 2.05.
  return QStringLiteral("%1 / %2  %3 s").arg(frame).arg(frameCount).arg(frameMs / 1000.0, 0, 'f', 2);
}

QString PlayerSizeText(int width, int height) {
  // Each number is padded to at least three characters, e.g. 64 by 8 gives " 64 x   8".
  return QString::asprintf("%3d x %3d", width, height);
}
