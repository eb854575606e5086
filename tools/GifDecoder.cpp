/*
 * Decodes a GIF held in memory block by block, composing each frame onto a Canvas. open() must run
 * first: it checks the signature, sizes the canvas and reads the global palette. Each advance()
 * applies the previous frame's pending disposal, then reads extensions up to the next image block.
 * The image block's pixels stream out of the LzwDecoder through a callback that places them on the
 * canvas in RowOrder. A control extension fills m_control for exactly one frame. All reading goes
 * through take(), which moves m_pos and refuses to read past the end.
 */
#include "tools/GifDecoder.h"

#include <cstdio>
#include <cstring>

namespace {

// Little-endian 16-bit value: bytes 0x40, 0x01 give 320.
int u16At(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// Where the rows of an interlaced frame go: four passes, every 8th row from
// 0, every 8th from 4, every 4th from 2, every 2nd from 1.
class RowOrder {
 public:
  RowOrder(int height, bool interlaced) : m_height(height), m_interlaced(interlaced) {}
  int row() const { return m_row; }
  bool done() const { return m_row >= m_height; }
  // For an interlaced height of 10 the rows come as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. A pass that runs
  // past the bottom jumps to the next pass's start, skipping any pass that starts below the last
  // row. After pass 3 the row stays past the end, so done() turns true.
  void step() {
    if (!m_interlaced) {
      ++m_row;
      return;
    }
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    m_row += kStep[m_pass];
    while (m_row >= m_height && m_pass < 3) m_row = kStart[++m_pass];
  }

 private:
  int m_height;
  bool m_interlaced;
  int m_row = 0;
  int m_pass = 0;
};

}  // namespace

// On success gives the next `count` bytes and moves past them; with fewer left it moves nothing
// and returns false. Comparing with m_size - m_pos instead of m_pos + count keeps a huge count
// from wrapping.
bool GifDecoder::take(std::size_t count, const std::uint8_t*& bytes) {
  if (m_size - m_pos < count) return false;
  bytes = m_data + m_pos;
  m_pos += count;
  return true;
}

// m_frames counts finished frames, so the number is the zero-based index of the frame being read.
zyr::Status GifDecoder::fail(const std::string& what) const {
  return zyr::Status::fail(what + " (GIF frame " + std::to_string(m_frames) + ")");
}

void GifDecoder::readPalette(const std::uint8_t* bytes, int entries, Palette& palette) const {
  // Indices past the table show black, as in the browsers that define it.
  palette.fill(qRgb(0, 0, 0));
  for (int i = 0; i < entries; ++i) palette[std::size_t(i)] = qRgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
}

zyr::Status GifDecoder::open() {
  const std::uint8_t* head = nullptr;
  if (!take(13, head) || (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
    return zyr::Status::fail("not a GIF file");
  zyr::Status status = m_canvas.allocate(u16At(head + 6), u16At(head + 8));
  if (!status) return status;
  // When bit 7 of the flags is set, a table of 2 << n entries follows, three bytes each, with n
  // the low three bits: from 2 entries for 0 to 256 for 7.
  if (head[10] & 0x80) {
    const int entries = 2 << (head[10] & 7);
    const std::uint8_t* table = nullptr;
    if (!take(std::size_t(entries) * 3, table)) return zyr::Status::fail("truncated file (colour table)");
    readPalette(table, entries, m_global);
    m_hasGlobal = true;
  } else {
    readPalette(nullptr, 0, m_global);
  }
  return zyr::Status::ok();
}

zyr::Status GifDecoder::advance(bool& more) {
  // Disposal waits until now, so picture() keeps the frame as composed until the caller asks for
  // the next one.
  dispose();
  while (true) {
    const std::uint8_t* introducer = nullptr;
    // A file that stops between blocks has merely lost its trailer.
    if (!take(1, introducer) || *introducer == 0x3B) {
      more = false;
      // Running out before any frame is an error; after at least one frame it is a normal end.
      return m_frames > 0 ? zyr::Status::ok() : zyr::Status::fail("no frames in the GIF");
    }
    zyr::Status status;
    if (*introducer == 0x21) {
      status = readExtension();
    } else if (*introducer == 0x2C) {
      status = readFrame();
      if (status) {
        ++m_frames;
        more = true;
      }
      return status;
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "unknown block 0x%02X at byte %zu", *introducer, m_pos - 1);
      return fail(text);
    }
    if (!status) return status;
  }
}

zyr::Status GifDecoder::readExtension() {
  const std::uint8_t* label = nullptr;
  if (!take(1, label)) return fail("truncated file");
  // Extensions with any label but 0xF9 are skipped whole; 0xF9 sets disposal, delay and
  // transparency for the next frame.
  if (*label != 0xF9) return skipSubBlocks();
  const std::uint8_t* block = nullptr;
  if (!take(1, block)) return fail("truncated file");
  if (*block >= 4) {
    const std::uint8_t* fields = nullptr;
    if (!take(*block, fields)) return fail("truncated file");
    const int disposal = (fields[0] >> 2) & 7;
    m_control.disposal = disposal == 4 ? 3 : disposal;
    m_control.delayCs = u16At(fields + 1);
    // -1 equals no index byte, so without bit 0 every index is drawn.
    m_control.transparent = (fields[0] & 1) ? fields[3] : -1;
  } else {
    // A block too short for the fields is stepped back over, so skipSubBlocks reads its size byte
    // as a sub-block length.
    m_pos -= 1;
  }
  return skipSubBlocks();
}

zyr::Status GifDecoder::skipSubBlocks() {
  while (true) {
    const std::uint8_t* length = nullptr;
    const std::uint8_t* skipped = nullptr;
    if (!take(1, length) || !take(*length, skipped)) return fail("truncated file");
    if (*length == 0) return zyr::Status::ok();
  }
}

zyr::Status GifDecoder::readFrame() {
  const std::uint8_t* descriptor = nullptr;
  if (!take(9, descriptor)) return fail("truncated file");
  const QRect area(u16At(descriptor), u16At(descriptor + 2), u16At(descriptor + 4), u16At(descriptor + 6));
  Palette local;
  const Palette* palette = &m_global;
  if (descriptor[8] & 0x80) {
    const int entries = 2 << (descriptor[8] & 7);
    const std::uint8_t* table = nullptr;
    if (!take(std::size_t(entries) * 3, table)) return fail("truncated file");
    readPalette(table, entries, local);
    palette = &local;
  }
  // Restoring to previous needs the covered area saved before this frame draws over it.
  const int disposal = m_control.disposal;
  if (disposal == 3) {
    zyr::Status saved = m_canvas.save(area);
    if (!saved) return saved;
  }
  zyr::Status status = decodePixels(area, descriptor[8] & 0x40, *palette);
  if (!status) return status;
  m_pendingDisposal = disposal;
  m_pendingArea = area;
  // Delays are in hundredths of a second: 4 gives 40 ms, 1 gives 10 ms and so 100 ms.
  m_durationMs = m_clock.next(FrameClock::asBrowsersShow(m_control.delayCs * 10.0));
  m_control = Control();
  return zyr::Status::ok();
}

zyr::Status GifDecoder::decodePixels(const QRect& area, bool interlaced, const Palette& palette) {
  const std::uint8_t* minimumSize = nullptr;
  if (!take(1, minimumSize)) return fail("truncated file");
  if (!m_lzw.start(*minimumSize)) return fail("bad LZW code size " + std::to_string(*minimumSize));
  QImage& image = m_canvas.image();
  const int transparent = m_control.transparent;
  RowOrder rows(area.height(), interlaced);
  int x = 0;
  // Places indices left to right and moves to the next row in RowOrder when a row fills.
  // Transparent indices and pixels off the canvas are skipped. Returning false once every row is
  // filled makes the decoder stop.
  auto draw = [&](const std::uint8_t* indices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (rows.done()) return false;
      const int cx = area.x() + x, cy = area.y() + rows.row();
      if (indices[i] != transparent && cx < image.width() && cy < image.height())
        reinterpret_cast<QRgb*>(image.scanLine(cy))[cx] = palette[indices[i]];
      if (++x == area.width()) {
        x = 0;
        rows.step();
      }
    }
    return !rows.done();
  };
  // An empty frame decodes nothing, but its sub-blocks are still read so the position lands after
  // it.
  const bool nothingToDraw = area.isEmpty();
  while (true) {
    const std::uint8_t* length = nullptr;
    const std::uint8_t* block = nullptr;
    if (!take(1, length) || !take(*length, block)) return fail("truncated file");
    if (*length == 0) return zyr::Status::ok();
    if (!nothingToDraw && !m_lzw.feed(block, *length, draw)) return fail("damaged image data");
  }
}

void GifDecoder::dispose() {
  // 2 clears the last frame's area to transparent; 3 brings back what readFrame saved; either runs
  // once.
  if (m_pendingDisposal == 2) m_canvas.clear(m_pendingArea);
  if (m_pendingDisposal == 3) m_canvas.restore();
  m_pendingDisposal = 0;
}
