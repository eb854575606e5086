#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

#include "tools/FrameClock.h"
#include "tools/FrameSource.h"

struct WebPAnimDecoder;

// The frames of a WebP file, composed by libwebp's animation decoder (which,
// like web browsers, disposes to transparent rather than to the file's
// background colour). A still WebP is one frame of `stillDelayMs`. Reads from
// memory the caller keeps alive.
class WebpDecoder : public FrameSource {
 public:
  WebpDecoder(const std::uint8_t* data, std::size_t size, int stillDelayMs)
      : m_data(data), m_size(size), m_stillDelayMs(stillDelayMs) {}
  ~WebpDecoder() override;
  WebpDecoder(const WebpDecoder&) = delete;
  WebpDecoder& operator=(const WebpDecoder&) = delete;

  zyr::Status open();
  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_picture; }
  int durationMs() const override { return m_durationMs; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  int m_stillDelayMs;
  bool m_animated = false;
  WebPAnimDecoder* m_decoder = nullptr;
  QImage m_picture;
  int m_lastTimestamp = 0;
  int m_durationMs = 0;
  FrameClock m_clock;
};
