/*
 * Decodes a WebP held in memory into BGRA frames through libwebp's animation decoder. open()
 * checks the header's size, creates the decoder and allocates one ARGB32 picture of the canvas
 * size, also checked against Canvas limits. Each advance() copies the next composed canvas into
 * that picture and sets the frame's duration. open() must succeed before advance() is called.
 */
#include "tools/WebpDecoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "tools/Canvas.h"

WebpDecoder::~WebpDecoder() { WebPAnimDecoderDelete(m_decoder); }

zyr::Status WebpDecoder::open() {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(m_data, m_size, &features) != VP8_STATUS_OK) return zyr::Status::fail("damaged WebP header");
  zyr::Status status = Canvas::checkSize(features.width, features.height);
  if (!status) return status;
  m_animated = features.has_animation;
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;  // ARGB32's byte order, colours not premultiplied
  options.use_threads = 0;
  const WebPData data = {m_data, m_size};
  m_decoder = WebPAnimDecoderNew(&data, &options);
  if (!m_decoder) return zyr::Status::fail("damaged WebP file");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(m_decoder, &info)) return zyr::Status::fail("damaged WebP file");
  status = Canvas::checkSize(int(info.canvas_width), int(info.canvas_height));
  if (!status) return status;
  m_picture = QImage(int(info.canvas_width), int(info.canvas_height), QImage::Format_ARGB32);
  return m_picture.isNull() ? zyr::Status::fail("out of memory") : zyr::Status::ok();
}

zyr::Status WebpDecoder::advance(bool& more) {
  more = WebPAnimDecoderHasMoreFrames(m_decoder);
  if (!more) return zyr::Status::ok();
  std::uint8_t* pixels = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(m_decoder, &pixels, &timestamp))
    return zyr::Status::fail("damaged WebP frame data");
  // The decoder's canvas rows are packed at width × 4 bytes. They are copied row by row through
  // scanLine() into the picture kept between frames.
  const std::size_t row = std::size_t(m_picture.width()) * 4;
  for (int y = 0; y < m_picture.height(); ++y) std::memcpy(m_picture.scanLine(y), pixels + row * std::size_t(y), row);
  // A frame's delay is the gap between consecutive timestamps. For example, timestamps 100 then
  // 250 give delays of 100 and 150 ms.
  const int delay = timestamp - m_lastTimestamp;
  m_lastTimestamp = timestamp;
  // Animated delays go through asBrowsersShow() and the frame clock. A still WebP ignores its
  // timestamps and uses the delay given to the constructor.
  m_durationMs = m_animated ? m_clock.next(FrameClock::asBrowsersShow(delay)) : m_stillDelayMs;
  return zyr::Status::ok();
}
