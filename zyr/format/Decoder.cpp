#include "zyr/format/Decoder.h"

#include <algorithm>
#include <cstring>

namespace zyr {

Decoder::Decoder(std::shared_ptr<const Reader> reader) : m_reader(std::move(reader)) {}

Status Decoder::seek(std::uint32_t frame) {
  if (frame >= m_reader->frameCount()) return Status::fail("frame " + std::to_string(frame) + ": no such frame");
  const std::uint32_t key = m_reader->frame(frame).keyFrame;
  std::uint32_t next = key;
  if (m_current >= key && m_current <= frame) next = std::uint32_t(m_current) + 1;
  for (; next <= frame; ++next) {
    Status status = apply(next);
    if (!status) {
      m_current = -1;
      m_changedAll = true;
      return status;
    }
    m_current = next;
  }
  return Status::ok();
}

Status Decoder::apply(std::uint32_t frame) {
  const bool key = m_reader->frame(frame).kind == FrameKind::Key;
  if (key) m_palette.clear();
  Status status = m_reader->readFrameHead(frame, m_scratch);
  if (!status) return status;
  if (m_scratch.encoding == kEncodingCoded) return applyCoded(frame);
  // A key frame's data is the whole picture: it goes straight into place.
  if (key) {
    m_changedAll = true;
    makeCanvas();
    return m_reader->readPixels(frame, m_scratch, m_canvas);
  }
  status = m_reader->readPixels(frame, m_scratch, m_patch);
  if (status) {
    paste(m_scratch.rects);
    noteChanged(m_scratch.rects);
  }
  return status;
}

bool Decoder::isWholePlainPicture(const PixelCoding& coding, const std::vector<Rect>& rects) const {
  return !coding.indexed() && (coding.flags & ~kCodingReference) == 0 && rects.size() == 1 &&
         rects[0] == Rect{0, 0, m_reader->width(), m_reader->height()};
}

Status Decoder::applyCoded(std::uint32_t frame) {
  const PixelCoding& coding = m_scratch.coding;
  if (!coding.palette.empty()) m_palette = coding.palette;
  if (coding.indexed() && m_palette.empty())
    return Status::fail("frame " + std::to_string(frame) + ": no palette in force");
  if (m_reader->frame(frame).kind == FrameKind::Key) {
    m_changedAll = true;
    makeCanvas();
  }
  const bool referenced = coding.has(kCodingReference);
  if (isWholePlainPicture(coding, m_scratch.rects)) {
    // The data is the new picture, and the picture before is its own
    // reference: no copies.
    Status status = m_reader->readPixels(frame, m_scratch, m_patch, referenced ? &m_canvas : nullptr);
    if (!status) return status;
    m_canvas.swap(m_patch);
    m_changedAll = true;
    return status;
  }
  std::size_t referenceSize = 0;
  Status status;
  if (referenced) {
    referenceSize = std::size_t(coding.dataSize(m_scratch.rects));
    resizeDiscarding(m_patch, 2 * referenceSize);
    buildReference(coding, m_palette, m_scratch.rects, m_canvas.data(), stride(), m_patch.data());
    status = m_reader->readPixelsAfterReference(frame, m_scratch, m_patch, referenceSize);
  } else {
    status = m_reader->readPixels(frame, m_scratch, m_patch);
  }
  if (!status) return status;
  status = paintRows(coding, m_palette, m_scratch.rects, m_patch.data() + referenceSize, m_patch.size() - referenceSize,
                     m_canvas.data(), stride());
  if (!status) return Status::fail("frame " + std::to_string(frame) + ": " + status.text());
  noteChanged(m_scratch.rects);
  return status;
}

// A new picture is cleared once, so that a frame that fails halfway never
// shows what the memory held before.
void Decoder::makeCanvas() {
  const std::size_t bytes = std::size_t(m_reader->canvasBytes());
  if (m_canvas.size() == bytes) return;
  resizeDiscarding(m_canvas, bytes);
  std::fill(m_canvas.begin(), m_canvas.end(), std::uint8_t(0));
}

void Decoder::noteChanged(const std::vector<Rect>& rects) {
  if (m_changedAll) return;  // the caller takes the whole picture anyway
  // Many seeks without takeChanges(), or a file of countless tiny
  // rectangles, must not grow the list without end: past a bound, the
  // whole picture counts as changed.
  if (m_changes.size() + rects.size() > kMaxChanges) {
    m_changedAll = true;
    m_changes.clear();
    return;
  }
  m_changes.insert(m_changes.end(), rects.begin(), rects.end());
}

bool Decoder::takeChanges(std::vector<Rect>& rects) {
  const bool all = m_changedAll;
  rects.swap(m_changes);
  m_changes.clear();
  m_changedAll = false;
  return all;
}

void Decoder::paste(const std::vector<Rect>& rects) {
  const std::size_t canvasStride = stride();
  const std::uint8_t* from = m_patch.data();
  for (const Rect& r : rects) {
    const std::size_t rowBytes = std::size_t(r.w) * 4;
    std::uint8_t* to = m_canvas.data() + r.y * canvasStride + std::size_t(r.x) * 4;
    for (std::uint32_t row = 0; row < r.h; ++row, from += rowBytes, to += canvasStride)
      std::memcpy(to, from, rowBytes);
  }
}

}  // namespace zyr
