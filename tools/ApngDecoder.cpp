/*
 * Reads an animated PNG held in memory. open() checks the signature and IHDR, allocates the
 * canvas, and collects acTL's frame count plus the PLTE and tRNS chunks up to the first fcTL or
 * IEND. Each advance() first applies the previous frame's pending dispose, skips to the next fcTL,
 * reads it, gathers that frame's IDAT or fdAT data, wraps it into a standalone PNG for Qt to
 * decode, and composes the result on the canvas. fcTL and fdAT share one sequence counter that
 * must rise by one per chunk. nextChunk() moves m_pos forward past CRC-checked chunks, and
 * lookahead loops rewind m_pos so fcTL or IEND is read again.
 */
#include "tools/ApngDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

#include "zyr/format/Crc32.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Packs a four-letter chunk name big-endian, so tag("IHDR") equals u32At() of the stored type
// bytes.
constexpr std::uint32_t tag(const char (&name)[5]) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

// Big-endian, as PNG stores integers; the caller must ensure four readable bytes.
std::uint32_t u32At(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

int u16At(const std::uint8_t* bytes) { return bytes[0] << 8 | bytes[1]; }

void appendU32(QByteArray& out, std::uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

// Writes length, type, data, then a CRC over type and data only; `start` marks where the type
// begins so the length is left out of the CRC, which both nextChunk() and Qt's reader check.
void appendChunk(QByteArray& out, std::uint32_t type, const char* data, qsizetype length) {
  appendU32(out, std::uint32_t(length));
  const qsizetype start = out.size();
  appendU32(out, type);
  out.append(data, length);
  appendU32(out, zyr::crc32(out.constData() + start, std::size_t(length) + 4));
}

enum Dispose { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum Blend { kBlendSource = 0, kBlendOver = 1 };

}  // namespace

// A quick scan with no CRC checks: true at the first acTL, false at IDAT, at a chunk running past
// the end, or when too few bytes remain.
bool ApngDecoder::isAnimated(const std::uint8_t* data, std::size_t size) {
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  // Written as a difference so pos + 12 cannot overflow; pos never exceeds size because each step
  // is bounded by the length test below.
  for (std::size_t pos = 8; size - pos >= 12;) {
    const std::uint32_t length = u32At(data + pos);
    const std::uint32_t type = u32At(data + pos + 4);
    if (type == tag("acTL")) return true;
    if (type == tag("IDAT") || length > size - pos - 12) return false;
    pos += 12 + std::size_t(length);
  }
  return false;
}

// Each message carries m_frames, the count of frames already finished, so an error points into the
// file.
zyr::Status ApngDecoder::fail(const std::string& what) const {
  return zyr::Status::fail(what + " (APNG frame " + std::to_string(m_frames) + ")");
}

zyr::Status ApngDecoder::nextChunk(Chunk& chunk) {
  // A chunk needs at least 12 bytes: length, type and CRC.
  if (m_size - m_pos < 12) return fail("truncated file");
  const std::uint8_t* at = m_data + m_pos;
  chunk.length = u32At(at);
  chunk.type = u32At(at + 4);
  // PNG caps lengths at 2^31 - 1; the difference test ensures data plus its 4-byte CRC lie inside
  // the buffer.
  if (chunk.length > 0x7FFFFFFFu || chunk.length > m_size - m_pos - 12) return fail("truncated file");
  chunk.data = at + 8;
  if (zyr::crc32(at + 4, std::size_t(chunk.length) + 4) != u32At(chunk.data + chunk.length))
    return fail("damaged chunk (checksum mismatch)");
  // m_pos moves only past a sound chunk, so on failure it is left where it was.
  m_pos += 12 + std::size_t(chunk.length);
  return zyr::Status::ok();
}

zyr::Status ApngDecoder::open() {
  if (m_size < 8 || std::memcmp(m_data, kSignature, 8) != 0) return zyr::Status::fail("not a PNG file");
  m_pos = 8;
  Chunk chunk;
  zyr::Status status = nextChunk(chunk);
  if (!status) return status;
  // IHDR must come first with exactly 13 bytes of data.
  if (chunk.type != tag("IHDR") || chunk.length != 13) return zyr::Status::fail("damaged PNG header");
  // Clamped so the int cast stays non-negative and checkSize() rejects and reports an oversized
  // stored dimension.
  status = m_canvas.allocate(int(std::min<std::uint32_t>(u32At(chunk.data), 0x7FFFFFFF)),
                             int(std::min<std::uint32_t>(u32At(chunk.data + 4), 0x7FFFFFFF)));
  if (!status) return status;
  // Keeps the five IHDR bytes after width and height; every frame's PNG reuses them with its own
  // width and height.
  m_header = QByteArray(reinterpret_cast<const char*>(chunk.data + 8), 5);
  // Up to the first frame control: the animation's own chunks, the ones
  // every frame's image needs, and maybe a default image that is no frame.
  bool imageSeen = false;
  while (true) {
    const std::size_t start = m_pos;
    if (!(status = nextChunk(chunk))) return status;
    if (chunk.type == tag("fcTL") || chunk.type == tag("IEND")) {
      // advance() must read this fcTL or IEND itself, so the position goes back to its start.
      m_pos = start;
      break;
    }
    // An acTL of any other length leaves the count as it was; if it stays zero, open() fails
    // below.
    if (chunk.type == tag("acTL") && chunk.length == 8) m_declaredFrames = u32At(chunk.data);
    // Re-emitted with a fresh CRC so decodeFrame() can copy them into each frame's PNG.
    if (chunk.type == tag("PLTE") || chunk.type == tag("tRNS"))
      appendChunk(m_shared, chunk.type, reinterpret_cast<const char*>(chunk.data), chunk.length);
    if (chunk.type == tag("IDAT")) imageSeen = true;
  }
  if (m_declaredFrames == 0) return zyr::Status::fail("not an animated PNG (no frame count)");
  // With no IDAT before the first fcTL, the IDAT after it belongs to frame 0; an IDAT seen earlier
  // is a default image outside the animation, and frame 0 then uses fdAT.
  m_defaultIsFrame = !imageSeen;
  return zyr::Status::ok();
}

zyr::Status ApngDecoder::advance(bool& more) {
  // Must run before the next frame is drawn; it carries out the dispose operation the previous
  // frame's fcTL asked for.
  dispose();
  Chunk chunk;
  while (true) {
    zyr::Status status = nextChunk(chunk);
    if (!status) return status;
    if (chunk.type == tag("IEND")) return finish(more);
    if (chunk.type == tag("fcTL")) break;
    // Anything else between frames (text, stray data) is no part of a frame.
  }
  // Refuses a frame beyond acTL's count before spending time decoding it.
  if (std::uint32_t(m_frames) >= m_declaredFrames)
    return fail("more frames than the " + std::to_string(m_declaredFrames) + " the file declares");
  FrameControl control;
  QByteArray data;
  QImage frame;
  zyr::Status status = readFrameControl(chunk, control);
  if (status) status = gatherData(data);
  if (status) status = decodeFrame(control, data, frame);
  if (status) status = compose(control, frame);
  if (!status) return status;
  // m_clock turns the exact delay into whole milliseconds, carrying fractions from frame to frame.
  m_durationMs = m_clock.next(FrameClock::asBrowsersShow(control.delayMs));
  ++m_frames;
  more = true;
  return zyr::Status::ok();
}

zyr::Status ApngDecoder::finish(bool& more) {
  more = false;
  if (std::uint32_t(m_frames) != m_declaredFrames)
    return fail("the file declares " + std::to_string(m_declaredFrames) + " frames but holds " +
                std::to_string(m_frames));
  return zyr::Status::ok();
}

// One counter from 0 across fcTL and fdAT: fcTL 0, fdAT 1, fdAT 2, next fcTL 3; a skipped,
// repeated or reordered chunk fails.
zyr::Status ApngDecoder::checkSequence(const Chunk& chunk) {
  const std::uint32_t number = u32At(chunk.data);
  if (number != m_sequence)
    return fail("chunks out of order (sequence number " + std::to_string(number) + ", expected " +
                std::to_string(m_sequence) + ")");
  ++m_sequence;
  return zyr::Status::ok();
}

zyr::Status ApngDecoder::readFrameControl(const Chunk& chunk, FrameControl& control) {
  // Holds sequence, width, height, x, y, delay numerator and denominator, dispose and blend.
  if (chunk.length != 26) return fail("damaged frame control");
  zyr::Status status = checkSequence(chunk);
  if (!status) return status;
  const std::uint8_t* f = chunk.data;
  // Sixty-four-bit so x + width cannot wrap: with x = 0xFFFFFFFF and width = 2, 32-bit sums would
  // give 1 and pass the bounds test.
  const std::uint64_t width = u32At(f + 4), height = u32At(f + 8), x = u32At(f + 12), y = u32At(f + 16);
  if (width == 0 || height == 0 || x + width > std::uint64_t(m_canvas.rect().width()) ||
      y + height > std::uint64_t(m_canvas.rect().height()))
    return fail("frame " + std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(x) +
                ", " + std::to_string(y) + " lies outside the " + std::to_string(m_canvas.rect().width()) + " x " +
                std::to_string(m_canvas.rect().height()) + " picture");
  control.area = QRect(int(x), int(y), int(width), int(height));
  const int numerator = u16At(f + 20), denominator = u16At(f + 22);
  // A zero denominator means hundredths: 3/0 gives 30 ms, while 1/3 gives 333.33 ms, left
  // fractional for the clock.
  control.delayMs = 1000.0 * numerator / (denominator == 0 ? 100 : denominator);
  control.dispose = f[24];
  control.blend = f[25];
  if (control.dispose > kDisposePrevious || control.blend > kBlendOver)
    return fail("unknown dispose or blend operation");
  // Nothing precedes the first frame to go back to.
  if (m_frames == 0 && control.dispose == kDisposePrevious) control.dispose = kDisposeBackground;
  return zyr::Status::ok();
}

zyr::Status ApngDecoder::gatherData(QByteArray& data) {
  // Frame 0 takes IDAT when the default image is a frame; otherwise only fdAT counts, and chunks
  // of the other kind or other types are skipped.
  const bool takesDefault = m_frames == 0 && m_defaultIsFrame;
  while (true) {
    const std::size_t start = m_pos;
    Chunk chunk;
    zyr::Status status = nextChunk(chunk);
    if (!status) return status;
    if (chunk.type == tag("IDAT") && takesDefault) {
      data.append(reinterpret_cast<const char*>(chunk.data), chunk.length);
    } else if (chunk.type == tag("fdAT") && !takesDefault) {
      // fdAT data begins with its 4-byte sequence number, stripped before appending.
      if (chunk.length < 4) return fail("damaged frame data");
      if (!(status = checkSequence(chunk))) return status;
      data.append(reinterpret_cast<const char*>(chunk.data) + 4, chunk.length - 4);
    } else if (chunk.type == tag("fcTL") || chunk.type == tag("IEND")) {
      m_pos = start;
      break;
    }
  }
  // Reached when the next fcTL or IEND came with no matching data chunk in between.
  if (data.isEmpty()) return fail("frame without image data");
  return zyr::Status::ok();
}

// Builds signature, IHDR with this frame's size and the stored fields, the shared PLTE/tRNS, one
// IDAT with all gathered data concatenated, then IEND.
zyr::Status ApngDecoder::decodeFrame(const FrameControl& control, const QByteArray& data, QImage& frame) const {
  QByteArray png(reinterpret_cast<const char*>(kSignature), 8);
  QByteArray header;
  appendU32(header, std::uint32_t(control.area.width()));
  appendU32(header, std::uint32_t(control.area.height()));
  header.append(m_header);
  appendChunk(png, tag("IHDR"), header.constData(), header.size());
  png.append(m_shared);
  appendChunk(png, tag("IDAT"), data.constData(), data.size());
  appendChunk(png, tag("IEND"), nullptr, 0);
  QBuffer buffer(&png);
  QImageReader reader(&buffer, "png");
  frame = reader.read();
  if (frame.isNull()) return fail("cannot decode frame image: " + reader.errorString().toStdString());
  if (frame.size() != control.area.size()) return fail("frame image of the wrong size");
  // Canvas's paste() and blend() read 4-byte ARGB32 pixels, so every frame is converted to that
  // format first.
  frame = frame.convertToFormat(QImage::Format_ARGB32);
  return frame.isNull() ? fail("out of memory") : zyr::Status::ok();
}

zyr::Status ApngDecoder::compose(const FrameControl& control, const QImage& frame) {
  // Saved before drawing, so restore() brings back what lay under this frame.
  if (control.dispose == kDisposePrevious) {
    zyr::Status status = m_canvas.save(control.area);
    if (!status) return status;
  }
  if (control.blend == kBlendOver)
    m_canvas.blend(frame, control.area.topLeft());
  else
    m_canvas.paste(frame, control.area.topLeft());
  // Dispose is deferred to the next advance() so picture() shows this frame composed until then.
  m_pendingDispose = control.dispose;
  m_pendingArea = control.area;
  return zyr::Status::ok();
}

void ApngDecoder::dispose() {
  // Background clears the frame's area to transparent, not to any colour.
  if (m_pendingDispose == kDisposeBackground) m_canvas.clear(m_pendingArea);
  if (m_pendingDispose == kDisposePrevious) m_canvas.restore();
  m_pendingDispose = kDisposeNone;
}
