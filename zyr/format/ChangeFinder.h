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

 private:
  bool tileChanged(const std::uint8_t* before, const std::uint8_t* after, std::size_t stride,
                   std::uint32_t rows, std::size_t bytes) const;
  std::uint32_t m_tile;
};

}  // namespace zyr
