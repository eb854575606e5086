#include "zyr/format/ChangeFinder.h"

#include <algorithm>
#include <cstring>

namespace zyr {

std::vector<Rect> ChangeFinder::find(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                                     std::uint32_t width, std::uint32_t height) const {
  std::vector<Rect> rects;
  std::vector<std::size_t> open;  // rectangles that ended at the previous band
  for (std::uint32_t y = 0; y < height; y += m_tile) {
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
      end = std::min(end, width);
      const Rect run{x, y, end - x, rows};
      auto above = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
        return rects[k].x == run.x && rects[k].w == run.w;
      });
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

bool ChangeFinder::tileChanged(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                               std::uint32_t rows, std::size_t bytes) const {
  for (std::uint32_t r = 0; r < rows; ++r)
    if (std::memcmp(before + r * stride, after + r * stride, bytes) != 0) return true;
  return false;
}

}  // namespace zyr
