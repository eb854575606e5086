#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zyr/format/Format.h"

namespace zyr {

// Finds where two pictures of the same size differ, on a grid of square
// tiles: changed tiles next to each other in a row of tiles become one
// rectangle, and rectangles of equal columns in successive rows are joined.
class ChangeFinder {
 public:
  explicit ChangeFinder(std::uint32_t tile = 32) : m_tile(tile < 1 ? 1 : tile) {}

  std::vector<Rect> find(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                         std::uint32_t width, std::uint32_t height) const;

  // Shrinks a rectangle to the smallest one holding all its changed pixels
  // (it must hold at least one). `after` has rows `stride` bytes apart,
  // `before` rows `beforeStride` apart.
  static Rect tighten(const std::uint8_t* before, std::size_t beforeStride, const std::uint8_t* after,
                      std::size_t stride, Rect r);
  // The smallest rectangle holding all of `rects` (not empty).
  static Rect bounds(const std::vector<Rect>& rects);

 private:
  bool tileChanged(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                   std::uint32_t rows, std::size_t bytes) const;
  std::uint32_t m_tile;
};

}  // namespace zyr
