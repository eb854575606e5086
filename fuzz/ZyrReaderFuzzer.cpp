// libFuzzer target: any byte sequence given to the ZYR reader must end in a
// valid animation or an error text, within the memory bound of
// docs/zyr-format.md; the sanitizers catch everything else.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zyr/format/Decoder.h"
#include "zyr/format/MemorySource.h"
#include "zyr/format/Reader.h"

namespace {

// Smaller pictures than the format allows keep each run within the
// fuzzer's memory limit; the checks exercised are the same.
constexpr std::uint64_t kMaxCanvasBytes = 64ull << 20;

// What the run has allocated and not freed, and its peak, from the
// sanitizer's allocation hooks.
std::int64_t g_inUse = 0;
std::int64_t g_peak = 0;

void onAllocate(const volatile void*, std::size_t size) {
  g_inUse += std::int64_t(size);
  g_peak = std::max(g_peak, g_inUse);
}

void onFree(const volatile void* block) {
  if (block) g_inUse -= std::int64_t(__sanitizer_get_allocated_size(block));
}

// The memory source's copy of the input, then the reader's bound: 3 × the
// file + 4 × the picture its header declares + 4 MiB.
std::int64_t bound(const std::uint8_t* data, std::size_t size) {
  std::uint64_t picture = 0;
  if (size >= 28) {
    std::uint32_t width = 0, height = 0;
    std::memcpy(&width, data + 20, 4);
    std::memcpy(&height, data + 24, 4);
    if (width <= zyr::kMaxDimension && height <= zyr::kMaxDimension)
      picture = std::min<std::uint64_t>(std::uint64_t(width) * height * 4, kMaxCanvasBytes);
  }
  return std::int64_t(size + 3 * size + 4 * picture + (4u << 20));
}

void readAll(const std::uint8_t* data, std::size_t size) {
  zyr::Limits limits;
  limits.maxCanvasBytes = kMaxCanvasBytes;
  auto reader = std::make_shared<zyr::Reader>();
  if (!reader->open(std::make_shared<zyr::MemorySource>(data, size), limits)) return;
  zyr::Decoder decoder(reader);
  const std::uint32_t frames = reader->frameCount();
  for (std::uint32_t i = 0; i < frames && i < 64; ++i)
    if (!decoder.seek(i)) break;
  // Random access: the last frame again from its key frame.
  decoder.seek(frames - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_inUse = g_peak = 0;
  readAll(data, size);
  if (g_peak > bound(data, size)) {
    std::fprintf(stderr, "reading took %lld bytes, more than its bound of %lld\n",
                 static_cast<long long>(g_peak), static_cast<long long>(bound(data, size)));
    std::abort();
  }
  return 0;
}
