#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zyr {

// A decoded frame ready to show: width × height pixels of 4 bytes (blue,
// green, red, alpha), top row first, rows packed. Shared and never changed
// once made.
struct Picture {
  std::int64_t position = 0;  // place in the playback sequence (frame + cycles × frame count)
  std::uint32_t frame = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool opaque = true;         // every alpha byte is 255
  std::uint64_t version = 0;  // which state of the decoding thread's picture this copies
  std::vector<std::uint8_t> pixels;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace zyr
