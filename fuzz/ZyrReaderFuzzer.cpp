// libFuzzer target: any byte sequence given to the ZYR reader must end in a
// valid animation or an error text; the sanitizers catch everything else.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zyr/format/Decoder.h"
#include "zyr/format/MemorySource.h"
#include "zyr/format/Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Smaller pictures than the format allows keep each run within the
  // fuzzer's memory limit; the checks exercised are the same.
  zyr::Limits limits;
  limits.maxCanvasBytes = 64ull << 20;
  auto reader = std::make_shared<zyr::Reader>();
  if (!reader->open(std::make_shared<zyr::MemorySource>(data, size), limits)) return 0;
  zyr::Decoder decoder(reader);
  const std::uint32_t frames = reader->frameCount();
  for (std::uint32_t i = 0; i < frames && i < 64; ++i)
    if (!decoder.seek(i)) break;
  // Random access: the last frame again from its key frame.
  decoder.seek(frames - 1);
  return 0;
}
