/*
 * Encodes a series of BGRA pictures into a ZYR file through a ByteSink. begin() writes a header
 * marked 1.0. Each addFrame() compares the picture with the kept previous one and stores either a
 * gathered plain patch (addPlainFrame) or the smallest of FrameCoder's plans, chosen by trial
 * compression (addCodedFrame, choosePlan). emitFrame() turns the result into a chunk and records
 * its FrameInfo. finish() appends the index and end record, then rewrites the header as 1.1 if any
 * coded frame was stored. Calls must run begin, then at least one addFrame, then finish; m_offset
 * counts only bytes the sink accepted, so index offsets match file positions.
 */
#include "zyr/format/Writer.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

#include "zyr/format/ByteCursor.h"
#include "zyr/format/Crc32.h"

namespace zyr {
namespace {

// Appends the CRC-32 of everything in `bytes` from `from` on.
void appendCrc(std::vector<std::uint8_t>& bytes, std::size_t from) {
  // The CRC covers bytes from `from` to the current end, so callers append it after the part it
  // protects and before anything it must not cover.
  ByteAppender(bytes).u32(crc32(bytes.data() + from, bytes.size() - from));
}

// Replaces each row after a rectangle's first by its difference from the
// row above, bottom to top so every row is taken from the original above it.
void applyRowDelta(const std::vector<Rect>& rects, std::uint8_t* data) {
  for (const Rect& r : rects) {
    const std::size_t rowBytes = std::size_t(r.w) * 4;
    // Runs y from h-1 down to 1, leaving row 0 raw; with h = 3 it visits rows 2 then 1, and h of 0
    // or 1 changes nothing.
    for (std::uint32_t y = r.h; y-- > 1;) {
      std::uint8_t* row = data + y * rowBytes;
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t k = 0; k < rowBytes; ++k) row[k] = std::uint8_t(row[k] - above[k]);
    }
    // Rectangles lie back to back in `data`, as gather() packs them, so the next one starts right
    // after this one's w*h*4 bytes.
    data += rowBytes * r.h;
  }
}

// Fills bytes 4..7, the length placeholder after the tag, least significant byte first, with the
// size past the chunk header; call it only once the chunk is complete.
void setLength(std::vector<std::uint8_t>& chunk) {
  const auto length = std::uint32_t(chunk.size() - kChunkHeaderSize);
  for (int i = 0; i < 4; ++i) chunk[4 + i] = std::uint8_t(length >> (8 * i));
}

}  // namespace

// A null context is not an error here; begin() reports it. The checksum and content-size flags
// survive every later session-only reset.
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
  // The offset moves only on a successful write, so emitFrame() never records a position the sink
  // did not reach.
  if (status) m_offset += bytes.size();
  return status;
}

namespace {

// Both variants differ only in field values, not length, so settleHeader() can overwrite the
// header in place. The CRC skips the signature and chunk header and covers just the fields; the
// length field counts the fields plus that CRC.
std::vector<std::uint8_t> headerBytes(std::uint32_t width, std::uint32_t height, bool coded) {
  std::vector<std::uint8_t> out;
  ByteAppender a(out);
  a.bytes(kSignature);
  a.bytes(kHeadTag);
  a.u32(kHeadFieldsSize + 4);
  a.u16(kMajorVersion);
  a.u16(coded ? kMinorVersion : kPlainMinorVersion);
  a.u32(width);
  a.u32(height);
  a.u32(coded ? kFeatureCodedPixels : 0);  // required features
  a.u32(0);                                // optional features
  appendCrc(out, kSignature.size() + kChunkHeaderSize);
  return out;
}

}  // namespace

Status Writer::begin(std::uint32_t width, std::uint32_t height) {
  if (m_begun) return Status::fail("writer already begun");
  if (!m_context) return Status::fail("out of memory");
  if (width < 1 || width > kMaxDimension || height < 1 || height > kMaxDimension)
    return Status::fail("picture size out of range 1..16384");
  m_width = width;
  m_height = height;
  m_begun = true;
  // The frame coder is rebuilt for the real size, replacing the 1×1 placeholder it was constructed
  // with.
  m_coder = FrameCoder(width, height);
  // Written as 1.0; settleHeader() marks the file 1.1 once a frame needs it.
  return put(headerBytes(width, height, false));
}

Status Writer::settleHeader() {
  if (!m_usedCoded) return Status::ok();
  const std::vector<std::uint8_t> header = headerBytes(m_width, m_height, true);
  return m_sink.rewrite(0, header.data(), header.size());
}

// The first frame is always due. With keyInterval 120 and the last key at 0, the frame numbered
// 120 is due again.
bool Writer::keyFrameDue() const {
  return m_index.empty() || m_index.size() - m_lastKey >= m_options.keyInterval;
}

bool Writer::wantsKeyFrame(const std::vector<Rect>& rects) const {
  if (keyFrameDue()) return true;
  std::uint64_t area = 0;
  for (const Rect& r : rects) area += r.area();
  // With the default 0.5 on a 100×100 picture, rectangles totalling 5000 pixels or more ask for a
  // key frame.
  return double(area) >= m_options.keyAreaFraction * double(m_width) * m_height;
}

Status Writer::addFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs) {
  if (!m_begun || m_finished) return Status::fail("writer not ready for frames");
  if (m_index.size() >= kMaxFrames) return Status::fail("too many frames");
  if (durationMs < kMinDurationMs || durationMs > kMaxDurationMs)
    return Status::fail("frame duration out of range 1..3600000 ms");
  Status status = m_options.coded ? addCodedFrame(bgra, stride, durationMs) : addPlainFrame(bgra, stride, durationMs);
  // The picture is kept only when the frame was stored, so the next frame compares against what
  // the file actually holds.
  if (status) keepPicture(bgra, stride);
  return status;
}

void Writer::keepPicture(const std::uint8_t* bgra, std::size_t stride) {
  const std::size_t rowBytes = std::size_t(m_width) * 4;
  m_previous.resize(rowBytes * m_height);
  // Copies drop any stride padding; m_previous rows are exactly width*4 bytes apart.
  for (std::uint32_t y = 0; y < m_height; ++y) std::memcpy(&m_previous[y * rowBytes], bgra + y * stride, rowBytes);
}

Status Writer::addPlainFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs) {
  std::vector<Rect> rects;
  // For the first frame the rectangle list stays empty, and keyFrameDue() then forces the whole
  // picture. An unchanged later frame gives an empty patch, and compress() leaves no data for it.
  if (!m_index.empty()) rects = m_finder.find(m_previous.data(), bgra, stride, m_width, m_height);
  const bool key = wantsKeyFrame(rects);
  if (key) rects = {Rect{0, 0, m_width, m_height}};
  gather(bgra, stride, rects);
  if (m_options.rowDelta) applyRowDelta(rects, m_patch.data());
  const FrameKind kind = key ? FrameKind::Key : FrameKind::Delta;
  Status status = compress(m_patch.data(), m_patch.size(), nullptr, levelFor(key, m_patch.size()));
  if (!status) return status;
  return emitFrame(kind, m_options.rowDelta ? kEncodingZstdBgraRowDelta : kEncodingZstdBgra, durationMs, rects, {},
                   m_compressed.data(), m_compressed.size(), m_patch.size());
}

// The changed rectangles found on the tile grid, each shrunk to its changed
// pixels; and, where there are several, the one box around them all, which
// packs better when the pixels between them cost little.
std::vector<std::vector<Rect>> Writer::changedRectSets(const std::uint8_t* bgra, std::size_t stride) const {
  std::vector<Rect> tiles = m_finder.find(m_previous.data(), bgra, stride, m_width, m_height);
  if (tiles.empty()) return {};
  const std::size_t previousStride = std::size_t(m_width) * 4;
  for (Rect& r : tiles) r = ChangeFinder::tighten(m_previous.data(), previousStride, bgra, stride, r);
  if (tiles.size() == 1) return {tiles};
  // A box much larger than what changed costs more to try than it can save.
  const Rect box = ChangeFinder::bounds(tiles);
  std::uint64_t changed = 0;
  for (const Rect& r : tiles) changed += r.area();
  // Two 10×10 tiles (200 changed pixels) spanning a 100×100 box give 10000 > 800, so only the
  // separate tiles are offered.
  if (box.area() > 4 * changed) return {tiles};
  return {tiles, {ChangeFinder::tighten(m_previous.data(), previousStride, bgra, stride, box)}};
}

Status Writer::addCodedFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs) {
  std::vector<std::vector<Rect>> rectSets;
  if (!keyFrameDue()) {
    rectSets = changedRectSets(bgra, stride);
    // Nothing changed: an empty delta frame, which every reader knows.
    if (rectSets.empty()) return emitFrame(FrameKind::Delta, kEncodingZstdBgra, durationMs, {}, {}, nullptr, 0, 0);
  }
  std::vector<CodingPlan> plans = m_coder.deltaPlans(rectSets);
  // Key plans are tried when a key is due (no rect sets) or when the changed area is large enough.
  const bool mayBeKey = rectSets.empty() || wantsKeyFrame(rectSets.front());
  if (mayBeKey) {
    const std::vector<CodingPlan> keys = m_coder.keyPlans();
    plans.insert(plans.end(), keys.begin(), keys.end());
  }
  Status status = choosePlan(plans, bgra, stride);
  if (!status) return status;
  const CodingPlan& best = m_coded.plan;
  const bool key = best.kind == FrameKind::Key;
  // Recompresses the winner at its real level; the trial output from choosePlan() is discarded.
  status = compress(m_coded.data.data(), m_coded.data.size(), best.reference ? &m_coded.reference : nullptr,
                    levelFor(key, m_coded.data.size()));
  if (!status) return status;
  std::vector<std::uint8_t> extra;
  m_coded.coding.append(extra);
  status = emitFrame(best.kind, kEncodingCoded, durationMs, best.rects, extra, m_compressed.data(),
                     m_compressed.size(), m_coded.data.size());
  if (status) {
    // The coder learns the frame only after it was written, keeping its state in step with the
    // file.
    m_coder.accept(m_coded);
    m_usedCoded = true;
  }
  return status;
}

// Compresses every plan at the quick trial level and keeps the smallest; a
// key frame wins unless it costs noticeably more, as it makes seeking cheap.
Status Writer::choosePlan(const std::vector<CodingPlan>& plans, const std::uint8_t* bgra, std::size_t stride) {
  const std::uint8_t* previous = m_previous.empty() ? nullptr : m_previous.data();
  double bestDelta = 0, bestKey = 0;
  CodedFrame& delta = m_bestDelta;
  CodedFrame& key = m_bestKey;
  bool fewColours = false;  // once a palette holds the frame, prediction filters cannot beat it
  for (const CodingPlan& plan : plans) {
    if (m_options.allowPlan && !m_options.allowPlan(plan)) continue;
    // This filter shortcut is skipped under allowPlan, so a tool restricting plans still gets the
    // ones it asked for.
    if (fewColours && plan.filters && !m_options.allowPlan) continue;
    if (!m_coder.build(plan, bgra, stride, previous, m_coded)) continue;
    fewColours |= plan.model == ColourModel::Indexed;
    Status status = compress(m_coded.data.data(), m_coded.data.size(), plan.reference ? &m_coded.reference : nullptr,
                             m_options.trialLevel);
    if (!status) return status;
    // The estimate adds the 8-byte record of each rectangle and 4 bytes per palette entry to the
    // compressed size.
    const double size = double(m_compressed.size() + 8 * plan.rects.size() + 4 * m_coded.coding.palette.size());
    const bool isKey = plan.kind == FrameKind::Key;
    double& bestSize = isKey ? bestKey : bestDelta;
    // A best size of 0 means no plan of that kind has been kept yet.
    if (bestSize == 0 || size < bestSize) {
      bestSize = size;
      // The swap hands the old holder's buffers to m_coded for the next build, so nothing is
      // copied.
      std::swap(isKey ? key : delta, m_coded);  // kept as built, so the winner is not built again
    }
  }
  if (bestKey == 0 && bestDelta == 0) return Status::fail("no way to store the frame");
  // With delta 1000, key 1200 and keyPreference 1.25, 1200 ≤ 1250 chooses the key frame.
  const bool takeKey = bestDelta == 0 || (bestKey > 0 && bestKey <= m_options.keyPreference * bestDelta);
  std::swap(m_coded, takeKey ? key : delta);
  return Status::ok();
}

int Writer::levelFor(bool key, std::size_t dataBytes) const {
  const int level = key ? m_options.keyLevel : m_options.level;
  // A 1920×1080 picture is 8294400 bytes, over the 2 MiB default, so every frame uses the large
  // levels.
  const bool video = std::size_t(m_width) * m_height * 4 > m_options.videoBytes;
  if (dataBytes <= m_options.largeBytes && !video) return level;
  // The large levels only ever lower the level: with the defaults a 300 KiB delta gets min(19, 12)
  // = 12.
  return std::min(level, key ? m_options.largeKeyLevel : m_options.largeLevel);
}

Status Writer::compress(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>* reference,
                        int level) {
  // The bound guarantees zstd room for any input; a zero size leaves the output empty without
  // calling zstd.
  m_compressed.resize(size ? ZSTD_compressBound(size) : 0);
  if (size == 0) return Status::ok();
  ZSTD_CCtx_reset(m_context, ZSTD_reset_session_only);
  ZSTD_CCtx_setParameter(m_context, ZSTD_c_compressionLevel, level);
  // A zstd prefix applies only to the next compression, so a reference must be set on each call
  // that uses it; the reader must supply the same bytes.
  if (reference) ZSTD_CCtx_refPrefix(m_context, reference->data(), reference->size());
  const std::size_t packed = ZSTD_compress2(m_context, m_compressed.data(), m_compressed.size(), data, size);
  if (ZSTD_isError(packed)) return Status::fail(std::string("compression failed: ") + ZSTD_getErrorName(packed));
  m_compressed.resize(packed);
  return Status::ok();
}

void Writer::gather(const std::uint8_t* bgra, std::size_t stride, const std::vector<Rect>& rects) {
  m_patch.clear();
  for (const Rect& r : rects)
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
      const std::uint8_t* row = bgra + y * stride + std::size_t(r.x) * 4;
      m_patch.insert(m_patch.end(), row, row + std::size_t(r.w) * 4);
    }
}

Status Writer::emitFrame(FrameKind kind, std::uint8_t encoding, std::uint32_t durationMs, const std::vector<Rect>& rects,
                         const std::vector<std::uint8_t>& extra, const std::uint8_t* packed, std::size_t packedSize,
                         std::size_t decodedSize) {
  // Updated before the entry is pushed, so a key frame's index entry names itself as its key.
  if (kind == FrameKind::Key) m_lastKey = frameCount();
  m_chunk.clear();
  ByteAppender a(m_chunk);
  a.bytes(kFrameTag);
  // Length placeholder, patched by setLength() once the chunk is whole.
  a.u32(0);
  a.u32(frameCount());
  a.u8(std::uint8_t(kind));
  a.u8(encoding);
  a.u16(std::uint16_t(extra.size()));
  a.u32(durationMs);
  a.u32(std::uint32_t(decodedSize));
  a.u32(std::uint32_t(packedSize));
  a.u32(std::uint32_t(rects.size()));
  for (const Rect& r : rects) {
    a.u16(std::uint16_t(r.x));
    a.u16(std::uint16_t(r.y));
    a.u16(std::uint16_t(r.w));
    a.u16(std::uint16_t(r.h));
  }
  a.bytes(extra.data(), extra.size());
  // This CRC covers the frame head, rectangles and extra bytes; the compressed payload that
  // follows carries zstd's own checksum.
  appendCrc(m_chunk, kChunkHeaderSize);
  a.bytes(packed, packedSize);
  setLength(m_chunk);
  // The entry takes m_offset before put() advances it, so it points at this chunk's start.
  m_index.push_back(FrameInfo{m_offset, std::uint32_t(m_chunk.size() - kChunkHeaderSize), durationMs,
                              std::uint32_t(decodedSize), m_lastKey, kind});
  return put(m_chunk);
}

Status Writer::finish() {
  if (!m_begun || m_finished) return Status::fail("writer not ready to finish");
  if (m_index.empty()) return Status::fail("no frames");
  // Set before writing, so a failed finish cannot be retried.
  m_finished = true;
  const std::uint64_t indexOffset = m_offset;
  std::vector<std::uint8_t> out;
  ByteAppender a(out);
  a.bytes(kIndexTag);
  a.u32(0);
  a.u32(kIndexEntrySize);
  a.u32(frameCount());
  // Each entry written here takes 32 bytes, including the zeroed padding and reserved fields.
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
  // The length is set before the end record is appended, so it covers only the index chunk.
  setLength(out);
  const std::size_t trailer = out.size();
  a.bytes(kEndTag);
  a.u64(indexOffset);
  // This CRC covers just the end tag and the index offset.
  appendCrc(out, trailer);
  Status status = put(out);
  // The header is rewritten only after everything else reached the sink.
  return status ? settleHeader() : status;
}

}  // namespace zyr
