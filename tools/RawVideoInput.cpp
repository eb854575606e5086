/*
 * Reads raw RGBA frames from a stream one after another into a single ARGB32 picture. Each frame's
 * bytes are swapped in place, and FrameClock times it: at 1000/24 ms a frame the durations run 42,
 * 41, 42.
 */
#include "tools/RawVideoInput.h"

#include <cerrno>
#include <cstring>

#include "tools/Canvas.h"

// Reads one frame's rows into the picture; gives the bytes read.
std::size_t RawVideoInput::readRows(std::size_t& expected) {
  const std::size_t row = std::size_t(m_width) * 4;
  expected = row * std::size_t(m_height);
  std::size_t got = 0;
  for (int y = 0; y < m_height; ++y) {
    const std::size_t n = std::fread(m_picture.scanLine(y), 1, row, m_file);
    got += n;
    if (n < row) break;
  }
  return got;
}

zyr::Status RawVideoInput::advance(bool& more) {
  more = false;
  // The picture is made on the first call, after its size passes the Canvas limit.
  if (m_picture.isNull()) {
    zyr::Status status = Canvas::checkSize(m_width, m_height);
    if (!status) return status;
    m_picture = QImage(m_width, m_height, QImage::Format_ARGB32);
    if (m_picture.isNull()) return zyr::Status::fail("out of memory");
  }
  std::size_t expected = 0;
  const std::size_t got = readRows(expected);
  // Checked before the end test, so a read error is never taken for the end of input.
  if (std::ferror(m_file)) return zyr::Status::fail(std::string("cannot read: ") + std::strerror(errno));
  // A clean end falls between frames; a stream that stops inside a frame fails just below.
  if (got == 0) return m_frames > 0 ? zyr::Status::ok() : zyr::Status::fail("no frames in the input");
  if (got < expected)
    return zyr::Status::fail("frame " + std::to_string(m_frames) + " is cut short: " + std::to_string(got) + " of " +
                             std::to_string(expected) + " bytes");
  // R, G, B, A in memory to ARGB32's B, G, R, A.
  for (int y = 0; y < m_height; ++y) {
    std::uint8_t* p = m_picture.scanLine(y);
    for (int x = 0; x < m_width; ++x, p += 4) std::swap(p[0], p[2]);
  }
  m_durationMs = m_clock.next(m_frameMs);
  ++m_frames;
  more = true;
  return zyr::Status::ok();
}
