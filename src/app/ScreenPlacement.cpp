/*
 * Turns a stored placement's normal rectangle into a QRect and keeps a restored window reachable
 * on a screen. normalRectOf works out width and height in 64 bits, so extreme stored coordinates
 * cannot overflow. It rejects extents that are zero, negative or above 65536. placeOnScreens
 * leaves a window alone if it touches any screen. Otherwise it shrinks the window to the nearest
 * screen by squared gap and clamps it inside that screen.
 */
#include "app/ScreenPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMaxWindowExtent = 1 << 16;

std::int64_t distanceBetween(const QRect& a, const QRect& b) {
  // Each axis gap is zero when the ranges overlap. A window spanning x 0..99 and a screen starting
  // at x 200 give dx = 101.
  const std::int64_t dx = std::max<std::int64_t>({0, std::int64_t{b.left()} - a.right(),
                                                   std::int64_t{a.left()} - b.right()});
  const std::int64_t dy = std::max<std::int64_t>({0, std::int64_t{b.top()} - a.bottom(),
                                                   std::int64_t{a.top()} - b.bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<QRect> normalRectOf(const WindowPlacement& placement) {
  const auto& r = placement.rcNormalPosition;
  const std::int64_t width = std::int64_t{r.right} - r.left;
  const std::int64_t height = std::int64_t{r.bottom} - r.top;
  if (width <= 0 || height <= 0 || width > kMaxWindowExtent || height > kMaxWindowExtent) {
    return std::nullopt;
  }
  return QRect(r.left, r.top, static_cast<int>(width), static_cast<int>(height));
}

QRect placeOnScreens(const QRect& window, const QList<QRect>& screens) {
  if (screens.isEmpty()) return window;
  const QRect* nearest = &screens.front();
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const QRect& screen : screens) {
    // Any overlap, even a partial one, keeps the window where it is.
    if (screen.intersects(window)) return window;
    const std::int64_t distance = distanceBetween(window, screen);
    if (distance < best) {
      best = distance;
      nearest = &screen;
    }
  }
  QRect moved(window.topLeft(), window.size().boundedTo(nearest->size()));
  // The upper bound keeps the right edge inside the screen. A screen spanning x 0..1919 with an
  // 800-wide window at x 3000 moves the window to x 1120.
  moved.moveLeft(std::clamp(moved.left(), nearest->left(), nearest->right() - moved.width() + 1));
  moved.moveTop(std::clamp(moved.top(), nearest->top(), nearest->bottom() - moved.height() + 1));
  return moved;
}
