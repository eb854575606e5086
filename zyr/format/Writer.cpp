#include "zyr/format/Writer.h"

#include <zstd.h>

#include <cstring>

#include "zyr/format/ByteCursor.h"
#include "zyr/format/Crc32.h"

namespace zyr {
namespace {

// Appends the CRC-32 of everything in `bytes` from `from` on.
void appendCrc(std::vector<std::uint8_t>& bytes, std::size_t from) {
  ByteAppender(bytes).u32(crc32(bytes.data() + from, bytes.size() - from));
}

// Replaces each row after a rectangle's first by its difference from the
// row above, bottom to top so every row is taken from the original above it.
void applyRowDelta(const std::vector<Rect>& rects, std::uint8_t* data) {
  for (const Rect& r : rects) {
    const std::size_t rowBytes = std::size_t(r.w) * 4;
    for (std::uint32_t y = r.h; y-- > 1;) {
      std::uint8_t* row = data + y * rowBytes;
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t k = 0; k < rowBytes; ++k) row[k] = std::uint8_t(row[k] - above[k]);
    }
    data += rowBytes * r.h;
  }
}

void setLength(std::vector<std::uint8_t>& chunk) {
  const auto length = std::uint32_t(chunk.size() - kChunkHeaderSize);
  for (int i = 0; i < 4; ++i) chunk[4 + i] = std::uint8_t(length >> (8 * i));
}

}  // namespace

Writer::Writer(ByteSink& sink, WriterOptions options)
    : m_sink(sink), m_options(options), m_finder(options.tile), m_context(ZSTD_createCCtx()) {
  if (m_context) {
    ZSTD_CCtx_setParameter(m_context, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(m_context, ZSTD_c_contentSizeFlag, 1);
  }
}

Writer::~Writer() { ZSTD_freeCCtx(m_context); }

Status Writer::put(const std::vector<std::uint8_t>& bytes) {
  Status status = m_sink.write(bytes.data(), bytes.size());
  if (status) m_offset += bytes.size();
  return status;
}

Status Writer::begin(std::uint32_t width, std::uint32_t height) {
  if (m_begun) return Status::fail("writer already begun");
  if (!m_context) return Status::fail("out of memory");
  if (width < 1 || width > kMaxDimension || height < 1 || height > kMaxDimension)
    return Status::fail("picture size out of range 1..16384");
  m_width = width;
  m_height = height;
  m_begun = true;
  std::vector<std::uint8_t> out;
  ByteAppender a(out);
  a.bytes(kSignature);
  a.bytes(kHeadTag);
  a.u32(kHeadFieldsSize + 4);
  a.u16(kMajorVersion);
  a.u16(kMinorVersion);
  a.u32(width);
  a.u32(height);
  a.u32(0);  // required features
  a.u32(0);  // optional features
  appendCrc(out, kSignature.size() + kChunkHeaderSize);
  return put(out);
}

bool Writer::wantsKeyFrame(const std::vector<Rect>& rects) const {
  if (m_index.empty() || m_index.size() - m_lastKey >= m_options.keyInterval) return true;
  std::uint64_t area = 0;
  for (const Rect& r : rects) area += r.area();
  return double(area) >= m_options.keyAreaFraction * double(m_width) * m_height;
}

Status Writer::addFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs) {
  if (!m_begun || m_finished) return Status::fail("writer not ready for frames");
  const std::size_t rowBytes = std::size_t(m_width) * 4;
  std::vector<Rect> rects;
  if (!m_index.empty()) rects = m_finder.find(m_previous.data(), bgra, stride, m_width, m_height);
  const bool key = wantsKeyFrame(rects);
  if (key) rects = {Rect{0, 0, m_width, m_height}};
  gather(bgra, stride, rects);
  m_previous.resize(rowBytes * m_height);
  for (std::uint32_t y = 0; y < m_height; ++y) std::memcpy(&m_previous[y * rowBytes], bgra + y * stride, rowBytes);
  if (m_options.rowDelta) applyRowDelta(rects, m_patch.data());
  return emitFrame(key ? FrameKind::Key : FrameKind::Delta,
                   m_options.rowDelta ? kEncodingZstdBgraRowDelta : kEncodingZstdBgra, durationMs, rects,
                   m_patch.data(), m_patch.size());
}

void Writer::gather(const std::uint8_t* bgra, std::size_t stride, const std::vector<Rect>& rects) {
  m_patch.clear();
  for (const Rect& r : rects)
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
      const std::uint8_t* row = bgra + y * stride + std::size_t(r.x) * 4;
      m_patch.insert(m_patch.end(), row, row + std::size_t(r.w) * 4);
    }
}

Status Writer::emitFrame(FrameKind kind, std::uint8_t encoding, std::uint32_t durationMs,
                         const std::vector<Rect>& rects, const std::uint8_t* pixels, std::size_t size) {
  if (m_index.size() >= kMaxFrames) return Status::fail("too many frames");
  if (durationMs < kMinDurationMs || durationMs > kMaxDurationMs)
    return Status::fail("frame duration out of range 1..3600000 ms");
  m_compressed.resize(size ? ZSTD_compressBound(size) : 0);
  std::size_t packed = 0;
  if (size > 0) {
    ZSTD_CCtx_setParameter(m_context, ZSTD_c_compressionLevel,
                           kind == FrameKind::Key ? m_options.keyLevel : m_options.level);
    packed = ZSTD_compress2(m_context, m_compressed.data(), m_compressed.size(), pixels, size);
    if (ZSTD_isError(packed)) return Status::fail(std::string("compression failed: ") + ZSTD_getErrorName(packed));
  }
  if (kind == FrameKind::Key) m_lastKey = frameCount();
  m_chunk.clear();
  ByteAppender a(m_chunk);
  a.bytes(kFrameTag);
  a.u32(0);
  a.u32(frameCount());
  a.u8(std::uint8_t(kind));
  a.u8(encoding);
  a.u16(0);
  a.u32(durationMs);
  a.u32(std::uint32_t(size));
  a.u32(std::uint32_t(packed));
  a.u32(std::uint32_t(rects.size()));
  for (const Rect& r : rects) {
    a.u16(std::uint16_t(r.x));
    a.u16(std::uint16_t(r.y));
    a.u16(std::uint16_t(r.w));
    a.u16(std::uint16_t(r.h));
  }
  appendCrc(m_chunk, kChunkHeaderSize);
  a.bytes(m_compressed.data(), packed);
  setLength(m_chunk);
  m_index.push_back(FrameInfo{m_offset, std::uint32_t(m_chunk.size() - kChunkHeaderSize), durationMs,
                              std::uint32_t(size), m_lastKey, kind});
  return put(m_chunk);
}

Status Writer::finish() {
  if (!m_begun || m_finished) return Status::fail("writer not ready to finish");
  if (m_index.empty()) return Status::fail("no frames");
  m_finished = true;
  const std::uint64_t indexOffset = m_offset;
  std::vector<std::uint8_t> out;
  ByteAppender a(out);
  a.bytes(kIndexTag);
  a.u32(0);
  a.u32(kIndexEntrySize);
  a.u32(frameCount());
  for (const FrameInfo& f : m_index) {
    a.u64(f.offset);
    a.u32(f.length);
    a.u32(f.durationMs);
    a.u32(f.decodedBytes);
    a.u32(f.keyFrame);
    a.u8(std::uint8_t(f.kind));
    a.u8(0);
    a.u16(0);
    a.u32(0);
  }
  appendCrc(out, kChunkHeaderSize);
  setLength(out);
  const std::size_t trailer = out.size();
  a.bytes(kEndTag);
  a.u64(indexOffset);
  appendCrc(out, trailer);
  return put(out);
}

}  // namespace zyr
