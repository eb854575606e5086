/*
 * Chains the given files into one stream of frames. For each path in turn, openNext maps the file
 * and openSource picks a decoder by its first bytes, then advance draws frames from it until it
 * runs out. After that the next file opens. The first frame of every file is checked against the
 * size of the input's very first frame, and every error is prefixed with the current file's name.
 */
#include "tools/ImageInput.h"

#include <QImageReader>
#include <cstring>

#include "tools/ApngDecoder.h"
#include "tools/GifDecoder.h"
#include "tools/StillPicture.h"
#include "tools/WebpDecoder.h"

namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, const char* signature, std::size_t at = 0) {
  const std::size_t length = std::strlen(signature);
  return size >= at + length && std::memcmp(data + at, signature, length) == 0;
}

template <typename Decoder, typename... Args>
zyr::Status openDecoder(std::unique_ptr<FrameSource>& source, Args... args) {
  auto decoder = std::make_unique<Decoder>(args...);
  zyr::Status status = decoder->open();
  source = std::move(decoder);
  return status;
}

}  // namespace

ImageInput::ImageInput(QStringList paths, int stillDelayMs) : m_paths(std::move(paths)), m_stillDelayMs(stillDelayMs) {
  // Sizes are checked against the ZYR limit before Qt allocates anything;
  // its own lower limit would refuse pictures a ZYR file can hold.
  QImageReader::setAllocationLimit(2048);
}

ImageInput::~ImageInput() = default;

// Passes success through unchanged and prefixes a failure with the current file's name.
zyr::Status ImageInput::named(const zyr::Status& status) const {
  if (status) return status;
  return zyr::Status::fail(m_file.fileName().toStdString() + ": " + status.text());
}

zyr::Status ImageInput::advance(bool& more) {
  while (true) {
    if (!m_source) {
      // With no open source, the input ends only once every path has been used.
      more = m_next < m_paths.size();
      if (!more) return zyr::Status::ok();
      zyr::Status status = named(openNext());
      if (!status) return status;
    }
    zyr::Status status = named(m_source->advance(more));
    if (!status) return status;
    // Only a file's first frame is size-checked; later frames of the same file return at once.
    if (more && !m_firstOfFile) return status;
    if (more) {
      m_firstOfFile = false;
      return checkSize();
    }
    // The source goes before the file closes because decoders read its mapped bytes and
    // StillPicture reads the file itself.
    m_source.reset();
    m_file.close();
  }
}

zyr::Status ImageInput::openNext() {
  m_file.close();
  m_file.setFileName(m_paths[m_next++]);
  if (!m_file.open(QIODevice::ReadOnly))
    return zyr::Status::fail("cannot read picture (" + m_file.errorString().toStdString() + ")");
  // An empty file is refused with its own message before any mapping.
  if (m_file.size() == 0) return zyr::Status::fail("cannot read picture (empty file)");
  const uchar* data = m_file.map(0, m_file.size());
  if (!data) return zyr::Status::fail("cannot read picture (" + m_file.errorString().toStdString() + ")");
  m_firstOfFile = true;
  return openSource(data, std::size_t(m_file.size()));
}

zyr::Status ImageInput::openSource(const std::uint8_t* data, std::size_t size) {
  if (startsWith(data, size, "GIF8")) return openDecoder<GifDecoder>(m_source, data, size);
  if (startsWith(data, size, "RIFF") && startsWith(data, size, "WEBP", 8))
    return openDecoder<WebpDecoder>(m_source, data, size, m_stillDelayMs);
  // Checked before the plain PNG signature, so an animated PNG is not taken as one still picture.
  if (ApngDecoder::isAnimated(data, size)) return openDecoder<ApngDecoder>(m_source, data, size);
  if (startsWith(data, size, "\x89PNG\r\n\x1a\n") || startsWith(data, size, "\xFF\xD8\xFF")) {
    m_source = std::make_unique<StillPicture>(&m_file, m_stillDelayMs);
    return zyr::Status::ok();
  }
  return zyr::Status::fail("cannot read picture (not a GIF, PNG, JPEG or WebP file)");
}

zyr::Status ImageInput::checkSize() {
  const QSize size = m_source->picture().size();
  // The first frame of the whole input fixes the size: 320 x 240 followed by 640 x 480 fails with
  // "size 640 x 480 differs from 320 x 240".
  if (m_size.isEmpty()) m_size = size;
  if (size == m_size) return zyr::Status::ok();
  return named(zyr::Status::fail("size " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                                 " differs from " + std::to_string(m_size.width()) + " x " +
                                 std::to_string(m_size.height())));
}
