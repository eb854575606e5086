#pragma once

#include <cstddef>
#include <cstdint>

#include "zyr/format/ByteSink.h"
#include "zyr/format/Status.h"

struct WebPAnimEncoder;

// Writes frames as a lossless animated WebP (libwebp's animation encoder,
// `exact`, so even the colours of transparent pixels stay), repeating
// forever. The file is assembled in memory and written by finish().
class WebpAnimationWriter {
 public:
  WebpAnimationWriter() = default;
  ~WebpAnimationWriter();
  WebpAnimationWriter(const WebpAnimationWriter&) = delete;
  WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

  zyr::Status begin(int width, int height);
  // Pixels in the order blue, green, red, alpha, rows `stride` bytes apart.
  zyr::Status addFrame(const std::uint8_t* bgra, std::size_t stride, int durationMs);
  zyr::Status finish(zyr::ByteSink& sink);

 private:
  WebPAnimEncoder* m_encoder = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_timestampMs = 0;
};
