/*
 * Compares two frames of 4-byte pixels to find where they differ. find walks square tiles band by
 * band, joins neighbouring changed tiles into runs and stacks runs of the same span into taller
 * rectangles. tighten shrinks a rectangle to the pixels that actually differ. bounds gives the box
 * around a set of rectangles.
 */
#include "zyr/format/ChangeFinder.h"

#include <algorithm>
#include <cstring>

namespace zyr {

std::vector<Rect> ChangeFinder::find(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                                     std::uint32_t width, std::uint32_t height) const {
  std::vector<Rect> rects;
  std::vector<std::size_t> open;  // rectangles that ended at the previous band
  for (std::uint32_t y = 0; y < height; y += m_tile) {
    // The last band is shorter when the height is not a multiple of the tile: height 40 with tile
    // 16 gives bands of 16, 16 and 8 rows.
    const std::uint32_t rows = std::min(m_tile, height - y);
    std::vector<std::size_t> nowOpen;
    std::uint32_t x = 0;
    while (x < width) {
      auto changedAt = [&](std::uint32_t tx) {
        const std::size_t offset = y * stride + std::size_t(tx) * 4;
        return tileChanged(before + offset, after + offset, stride, rows, std::size_t(std::min(m_tile, width - tx)) * 4);
      };
      if (!changedAt(x)) {
        x += m_tile;
        continue;
      }
      std::uint32_t end = x;
      while (end < width && changedAt(end)) end += m_tile;
      // The run ends at the first unchanged tile, and clamping cuts the last partial tile. Width
      // 40, tile 16 and changes from x 16 on give end 48, clamped to 40, so the run is 24 wide.
      end = std::min(end, width);
      const Rect run{x, y, end - x, rows};
      auto above = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
        return rects[k].x == run.x && rects[k].w == run.w;
      });
      // Only a rectangle that reached the band just above and has exactly the same span grows; any
      // other run starts a new rectangle.
      if (above != open.end()) {
        rects[*above].h += rows;
        nowOpen.push_back(*above);
      } else {
        rects.push_back(run);
        nowOpen.push_back(rects.size() - 1);
      }
      x = end;
    }
    open = std::move(nowOpen);
  }
  return rects;
}

Rect ChangeFinder::tighten(const std::uint8_t* before, std::size_t beforeStride, const std::uint8_t* after,
                           std::size_t stride, Rect r) {
  auto differs = [&](std::uint32_t x, std::uint32_t y) {
    return std::memcmp(before + y * beforeStride + std::size_t(x) * 4, after + y * stride + std::size_t(x) * 4, 4) != 0;
  };
  auto rowDiffers = [&](std::uint32_t y) {
    return std::memcmp(before + y * beforeStride + std::size_t(r.x) * 4, after + y * stride + std::size_t(r.x) * 4,
                       std::size_t(r.w) * 4) != 0;
  };
  std::uint32_t top = r.y, bottom = r.y + r.h;
  while (top + 1 < bottom && !rowDiffers(top)) ++top;
  while (bottom - 1 > top && !rowDiffers(bottom - 1)) --bottom;
  std::uint32_t left = r.x + r.w, right = r.x;
  for (std::uint32_t y = top; y < bottom; ++y)
    for (std::uint32_t x = r.x; x < r.x + r.w; ++x)
      if (differs(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  // No pixel differs: the rectangle comes back unchanged.
  if (left >= right) return r;
  return Rect{left, top, right - left, bottom - top};
}

Rect ChangeFinder::bounds(const std::vector<Rect>& rects) {
  // rects must not be empty.
  Rect box = rects.front();
  for (const Rect& r : rects) {
    const std::uint32_t right = std::max(box.x + box.w, r.x + r.w), bottom = std::max(box.y + box.h, r.y + r.h);
    box.x = std::min(box.x, r.x);
    box.y = std::min(box.y, r.y);
    box.w = right - box.x;
    box.h = bottom - box.y;
  }
  return box;
}

bool ChangeFinder::tileChanged(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                               std::uint32_t rows, std::size_t bytes) const {
  // Compares row by row and stops at the first row that differs.
  for (std::uint32_t r = 0; r < rows; ++r)
    if (std::memcmp(before + r * stride, after + r * stride, bytes) != 0) return true;
  return false;
}

}  // namespace zyr
