/*
 * Turns BGRA frames into one animated WebP file through libwebp's animation encoder. begin()
 * creates the encoder for a fixed canvas. Each addFrame() wraps the caller's pixels in a
 * WebPPicture and adds it at the running timestamp. finish() closes the last frame, assembles the
 * file in memory and hands the bytes to a sink. Calls must go begin(), addFrame() any number of
 * times, then finish(); the destructor releases the encoder.
 */
#include "tools/WebpAnimationWriter.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <string>

namespace {

// WebP's canvas limit is one pixel short of ZYR's.
constexpr int kMaxWebpSide = 16383;

}  // namespace

WebpAnimationWriter::~WebpAnimationWriter() { WebPAnimEncoderDelete(m_encoder); }

zyr::Status WebpAnimationWriter::begin(int width, int height) {
  if (width > kMaxWebpSide || height > kMaxWebpSide)
    return zyr::Status::fail("a WebP picture is at most 16383 x 16383, not " + std::to_string(width) + " x " +
                             std::to_string(height));
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return zyr::Status::fail("libwebp version mismatch");
  // A loop count of 0 makes the animation repeat forever.
  options.anim_params.loop_count = 0;
  m_encoder = WebPAnimEncoderNew(width, height, &options);
  if (!m_encoder) return zyr::Status::fail("out of memory");
  m_width = width;
  m_height = height;
  return zyr::Status::ok();
}

zyr::Status WebpAnimationWriter::addFrame(const std::uint8_t* bgra, std::size_t stride, int durationMs) {
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 4)) return zyr::Status::fail("libwebp version mismatch");
  config.exact = 1;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return zyr::Status::fail("libwebp version mismatch");
  picture.use_argb = 1;
  picture.width = m_width;
  picture.height = m_height;
  // The timestamp given is when this frame starts. Its length is only fixed by the next frame's
  // timestamp: with durations 40 and 60, frames go in at 0 and 40, and finish() closes at 100.
  bool added = WebPPictureImportBGRA(&picture, bgra, int(stride)) &&
               WebPAnimEncoderAdd(m_encoder, &picture, m_timestampMs, &config);
  WebPPictureFree(&picture);
  if (!added) return zyr::Status::fail(std::string("cannot encode WebP frame: ") + WebPAnimEncoderGetError(m_encoder));
  m_timestampMs += durationMs;
  return zyr::Status::ok();
}

zyr::Status WebpAnimationWriter::finish(zyr::ByteSink& sink) {
  WebPData data;
  WebPDataInit(&data);
  // The null frame at the end timestamp gives the last frame its duration. Without it, that
  // frame's length would be lost.
  if (!WebPAnimEncoderAdd(m_encoder, nullptr, m_timestampMs, nullptr) || !WebPAnimEncoderAssemble(m_encoder, &data))
    return zyr::Status::fail(std::string("cannot assemble WebP file: ") + WebPAnimEncoderGetError(m_encoder));
  zyr::Status status = sink.write(data.bytes, data.size);
  WebPDataClear(&data);
  return status;
}
