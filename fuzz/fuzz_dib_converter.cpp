// Feeds arbitrary blocks to the bitmap converter as packed bitmaps. Pictures
// larger than the bounds below are skipped so a header cannot make the
// harness itself allocate without limit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/DibJpegEncoder.h"

namespace {

constexpr std::int64_t kMaxSide = 4096;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 18;

std::int32_t readInt32(const std::uint8_t* p) {
  std::uint32_t value = 0;
  std::memcpy(&value, p, sizeof value);  // the fuzzer runs on little-endian machines
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int64_t width = size >= 40 ? readInt32(data + 4) : 0;
  const std::int64_t height = size >= 40 ? readInt32(data + 8) : 0;
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return 0;
  const std::int64_t rowBytes = width > 0 ? 3 * width : 3;
  std::vector<std::vector<unsigned char>> samples(height > 0 ? height : 1,
                                                  std::vector<unsigned char>(rowBytes));
  std::vector<unsigned char*> rows;
  for (auto& row : samples) rows.push_back(row.data());
  std::string error;
  ConvertDibRows(data, size, static_cast<int>(rowBytes), rows.data(), &error);
  return 0;
}
