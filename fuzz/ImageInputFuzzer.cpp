// libFuzzer target: any byte sequence given to the tool's own GIF and APNG
// decoders must end in frames or an error text; the sanitizers catch
// everything else. (WebP, JPEG and still PNG go to libraries fuzzed by
// their own projects.)
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tools/ApngDecoder.h"
#include "tools/GifDecoder.h"

namespace {

// Smaller canvases than the tool allows keep each run within the fuzzer's
// memory limit; the checks exercised are the same.
constexpr std::uint64_t kMaxCanvasBytes = 64ull << 20;

std::uint64_t declaredCanvasBytes(const std::uint8_t* data, std::size_t size) {
  if (size >= 10 && std::memcmp(data, "GIF8", 4) == 0)
    return 4ull * (data[6] | data[7] << 8) * (data[8] | data[9] << 8);
  if (size >= 24) {
    auto u32 = [&](std::size_t at) {
      return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 | data[at + 2] << 8 | data[at + 3];
    };
    return 4 * std::min<std::uint64_t>(u32(16), 1u << 20) * std::min<std::uint64_t>(u32(20), 1u << 20);
  }
  return 0;
}

template <typename Decoder>
void decodeAll(const std::uint8_t* data, std::size_t size) {
  Decoder decoder(data, size);
  if (!decoder.open()) return;
  bool more = true;
  for (int i = 0; i < 256 && more; ++i)
    if (!decoder.advance(more)) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (declaredCanvasBytes(data, size) > kMaxCanvasBytes) return 0;
  if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
    decodeAll<GifDecoder>(data, size);
  else
    decodeAll<ApngDecoder>(data, size);
  return 0;
}
