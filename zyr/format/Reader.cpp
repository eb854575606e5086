/*
 * Opens a ZYR file from a ByteSource and reads its frames. open reads the header chunk at the
 * front and the end record at the back, which points to the frame index; each entry is checked
 * against the file's bounds and the reader's Limits before any frame is read, and a failed open
 * leaves the reader empty. Frames are then read on demand: readFrameHead loads one frame chunk
 * into a FrameScratch and checks its head against the index. After that, readPixels or
 * readPixelsAfterReference decompress its pixel data with zstd, against a reference picture when
 * the coding asks for one. FrameScratch holds the reusable buffers and the zstd context, so one
 * scratch serves frame after frame.
 */
#include "zyr/format/Reader.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>
#include <string>

#include "zyr/format/ByteCursor.h"
#include "zyr/format/Crc32.h"

namespace zyr {
namespace {

std::string frameText(std::uint32_t i, const std::string& what) {
  return "frame " + std::to_string(i) + ": " + what;
}

// The payload's last 4 bytes store the CRC-32 of all bytes before them; a payload too short to
// hold one fails.
bool crcMatches(const std::vector<std::uint8_t>& payload) {
  if (payload.size() < 4) return false;
  const std::size_t n = payload.size() - 4;
  ByteCursor stored(payload.data() + n, 4);
  return crc32(payload.data(), n) == stored.u32();
}

// A zstd frame that records the checksum of its content: magic number, then
// the frame header descriptor whose bit 2 is the content-checksum flag.
bool hasContentChecksum(const std::uint8_t* data, std::uint32_t size) {
  // Needs the 4-byte magic and the descriptor byte after it; any other magic, including a
  // skippable frame's, fails.
  if (size < 5) return false;
  ByteCursor cursor(data, size);
  return cursor.u32() == ZSTD_MAGICNUMBER && (cursor.u8() & 0x04) != 0;
}

// Adds each row to the one below it, top to bottom, rectangle by rectangle.
void undoRowDelta(const std::vector<Rect>& rects, std::uint8_t* data) {
  for (const Rect& r : rects) {
    const std::size_t rowBytes = std::size_t(r.w) * 4;
    // Starts at the second row; going top to bottom means each row above is already restored when
    // it is added.
    for (std::uint32_t y = 1; y < r.h; ++y) {
      std::uint8_t* row = data + y * rowBytes;
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t k = 0; k < rowBytes; ++k) row[k] = std::uint8_t(row[k] + above[k]);
    }
    // The rectangles' data lie back to back, 4 bytes per pixel.
    data += rowBytes * r.h;
  }
}

// The longest frame chunk a frame of `decoded` bytes can need: its head with
// the most rectangles and later fields, and zstd's bound. A rectangle holds
// at least 4 decoded bytes in 1.0 encodings, at least 1 in coded data.
std::uint64_t maxFrameLength(std::uint32_t decoded, bool coded) {
  // A rectangle costs 8 head bytes; with at most decoded/4 rectangles in 1.0 encodings that is 2
  // bytes per decoded byte, and with at most `decoded` in coded data, 8. The 4 is the head
  // checksum, 0xFFFF the most later-field bytes a 16-bit count allows. Example: 400 decoded bytes
  // in a 1.0 encoding allow 100 rectangles, 800 bytes.
  const std::uint64_t rectBytes = (coded ? 8ull : 2ull) * decoded;
  return kFrameFixedHead + 4 + 0xFFFFu + rectBytes + ZSTD_compressBound(decoded);
}

// Coded rows may carry a filter byte for every 4 bytes of pixels.
std::uint64_t maxCodedBytes(std::uint64_t canvasBytes) { return canvasBytes + canvasBytes / 4; }

}  // namespace

// The context may be null; readFrameHead reports that as out of memory.
FrameScratch::FrameScratch() : m_context(ZSTD_createDCtx()) {}
FrameScratch::~FrameScratch() { ZSTD_freeDCtx(m_context); }

Status Reader::open(std::shared_ptr<const ByteSource> source, const Limits& limits) {
  *this = Reader();
  if (!source) return Status::fail("no data");
  m_source = std::move(source);
  m_limits = limits;
  std::uint64_t headEnd = 0;
  Status status = readHead(headEnd);
  if (status) status = readIndex(headEnd);
  if (!status) *this = Reader();
  return status;
}

std::uint32_t Reader::keyFrameCount() const {
  std::uint32_t keys = 0;
  for (const FrameInfo& f : m_frames) keys += f.kind == FrameKind::Key;
  return keys;
}

Status Reader::readHead(std::uint64_t& headEnd) {
  std::uint8_t start[kSignature.size() + kChunkHeaderSize] = {};
  const std::uint64_t size = m_source->size();
  // The signature is checked on its own first, so a file of another kind reports that rather than
  // truncation.
  if (size < kSignature.size() || !m_source->readAt(0, start, kSignature.size()) ||
      std::memcmp(start, kSignature.data(), kSignature.size()) != 0)
    return Status::fail("not a ZYR file");
  if (!m_source->readAt(0, start, sizeof start)) return Status::fail("truncated file (no header)");
  ByteCursor chunk(start + kSignature.size(), kChunkHeaderSize);
  if (!chunk.tag(kHeadTag)) return Status::fail("damaged file (header chunk missing)");
  const std::uint32_t length = chunk.u32();
  // The payload must hold at least the fixed fields and the 4-byte checksum; the upper bound caps
  // the allocation below.
  if (length < kHeadFieldsSize + 4 || length > kMaxHeadPayload)
    return Status::fail("damaged header (bad length)");
  // Summed in 64 bits, so a length near 2^32 cannot wrap.
  if (sizeof start + std::uint64_t(length) > size) return Status::fail("truncated file (header)");
  std::vector<std::uint8_t> payload(length);
  if (!m_source->readAt(sizeof start, payload.data(), length))
    return Status::fail("truncated file (header)");
  if (!crcMatches(payload)) return Status::fail("damaged header (checksum mismatch)");
  ByteCursor head(payload.data(), payload.size());
  const std::uint16_t major = head.u16();
  m_minor = head.u16();
  m_width = head.u32();
  m_height = head.u32();
  const std::uint32_t required = head.u32();
  // Only the major version must match; any minor version is read.
  if (major != kMajorVersion)
    return Status::fail("unsupported format version " + std::to_string(major) + "." +
                        std::to_string(m_minor));
  // Every feature bit the file requires must be one this reader knows.
  if ((required & ~m_limits.knownFeatures) != 0)
    return Status::fail("file needs features this reader does not have");
  m_required = required;
  const std::string range = " out of range 1.." + std::to_string(m_limits.maxDimension);
  if (m_width < 1 || m_width > m_limits.maxDimension)
    return Status::fail("width " + std::to_string(m_width) + range);
  if (m_height < 1 || m_height > m_limits.maxDimension)
    return Status::fail("height " + std::to_string(m_height) + range);
  if (canvasBytes() > m_limits.maxCanvasBytes) return Status::fail("picture too large");
  // The head chunk ends here; the index and every frame must lie at or after it.
  headEnd = sizeof start + length;
  return Status::ok();
}

Status Reader::readIndex(std::uint64_t headEnd) {
  const std::uint64_t size = m_source->size();
  // The end record is the file's last kTrailerSize bytes and may not overlap the head.
  if (size < headEnd + kTrailerSize) return Status::fail("truncated file (end record missing)");
  std::uint8_t trailer[kTrailerSize];
  if (!m_source->readAt(size - kTrailerSize, trailer, kTrailerSize))
    return Status::fail("truncated file (end record missing)");
  ByteCursor end(trailer, kTrailerSize);
  if (!end.tag(kEndTag)) return Status::fail("truncated file (end record missing)");
  const std::uint64_t indexOffset = end.u64();
  // The end record's checksum covers its first 12 bytes, which were read before it.
  if (crc32(trailer, 12) != end.u32()) return Status::fail("damaged end record (checksum mismatch)");
  const std::uint64_t indexLimit = size - kTrailerSize;
  // The index chunk header must fit between the head and the end record.
  if (indexOffset < headEnd || indexOffset > indexLimit || indexLimit - indexOffset < kChunkHeaderSize)
    return Status::fail("damaged end record (index outside the file)");

  std::uint8_t header[kChunkHeaderSize];
  if (!m_source->readAt(indexOffset, header, kChunkHeaderSize))
    return Status::fail("truncated file (index)");
  ByteCursor chunk(header, kChunkHeaderSize);
  if (!chunk.tag(kIndexTag)) return Status::fail("damaged file (frame index missing)");
  const std::uint32_t length = chunk.u32();
  // 12 bytes are the entry size, count and checksum, 4 each; the payload may not run into the end
  // record.
  if (length < 12 || length > indexLimit - indexOffset - kChunkHeaderSize)
    return Status::fail("damaged frame index (bad length)");
  std::vector<std::uint8_t> payload(length);
  if (!m_source->readAt(indexOffset + kChunkHeaderSize, payload.data(), length))
    return Status::fail("truncated file (index)");
  if (!crcMatches(payload)) return Status::fail("damaged frame index (checksum mismatch)");
  ByteCursor index(payload.data(), payload.size());
  const std::uint32_t entrySize = index.u32();
  const std::uint32_t count = index.u32();
  if (count < 1) return Status::fail("no frames");
  if (count > m_limits.maxFrames)
    return Status::fail("too many frames (" + std::to_string(count) + ", at most " +
                        std::to_string(m_limits.maxFrames) + ")");
  // Entries may be longer than kIndexEntrySize, their extra bytes ignored; the product is taken in
  // 64 bits. Example: 3 entries of 32 bytes need length 12 + 96 = 108.
  if (entrySize < kIndexEntrySize || 12 + std::uint64_t(count) * entrySize != length)
    return Status::fail("damaged frame index (size does not match the frame count)");
  // here() is the first entry, right after entrySize and count.
  return parseEntries(index.here(), entrySize, count, headEnd, indexOffset);
}

Status Reader::parseEntries(const std::uint8_t* data, std::uint32_t entrySize, std::uint32_t count,
                            std::uint64_t headEnd, std::uint64_t indexOffset) {
  m_frames.resize(count);
  std::uint64_t decodedTotal = 0;
  std::uint32_t lastKey = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    ByteCursor entry(data + std::size_t(i) * entrySize, entrySize);
    FrameInfo& f = m_frames[i];
    f.offset = entry.u64();
    f.length = entry.u32();
    f.durationMs = entry.u32();
    f.decodedBytes = entry.u32();
    f.keyFrame = entry.u32();
    const std::uint8_t kind = entry.u8();
    // The whole chunk, header and payload, must end at or before the index.
    if (f.offset < headEnd || f.offset > indexOffset ||
        indexOffset - f.offset < kChunkHeaderSize + std::uint64_t(f.length))
      return Status::fail(frameText(i, "index points outside the file"));
    if (f.length > maxFrameLength(f.decodedBytes, coded()))
      return Status::fail(frameText(i, "chunk longer than its frame can need"));
    if (f.durationMs < kMinDurationMs || f.durationMs > kMaxDurationMs)
      return Status::fail(frameText(i, "duration " + std::to_string(f.durationMs) + " ms out of range"));
    if (kind > 1) return Status::fail(frameText(i, "unknown frame kind"));
    f.kind = FrameKind(kind);
    // lastKey is updated first, so a key frame must name itself as its own key frame.
    if (f.kind == FrameKind::Key) lastKey = i;
    if (i == 0 && f.kind != FrameKind::Key) return Status::fail("first frame is not a key frame");
    if (f.keyFrame != lastKey) return Status::fail(frameText(i, "wrong key frame in the index"));
    // Coded frames may exceed the canvas with filter bytes or runs, up to maxCodedBytes, and a
    // coded key frame needs data. 1.0 frames hold whole BGRA pixels, at most the canvas, and a key
    // frame exactly the canvas.
    const bool badSize = coded() ? f.decodedBytes > maxCodedBytes(canvasBytes()) || (f.kind == FrameKind::Key && f.decodedBytes == 0)
                                 : f.decodedBytes % 4 != 0 || f.decodedBytes > canvasBytes() ||
                                       (f.kind == FrameKind::Key && f.decodedBytes != canvasBytes());
    if (badSize) return Status::fail(frameText(i, "bad decoded size in the index"));
    m_totalDurationMs += f.durationMs;
    decodedTotal += f.decodedBytes;
  }
  // Checked once after all entries, against the sum of every frame's decoded size.
  if (decodedTotal > m_limits.maxTotalDecodedBytes) return Status::fail("decoded data too large");
  return Status::ok();
}

Status Reader::readFrameHead(std::uint32_t i, FrameScratch& scratch) const {
  if (i >= m_frames.size()) return Status::fail(frameText(i, "no such frame"));
  if (!scratch.context()) return Status::fail("out of memory");
  const FrameInfo& f = m_frames[i];
  // The buffer is reused across frames and holds chunk header and payload; parseEntries has
  // already bounded f.length.
  scratch.chunk.resize(kChunkHeaderSize + std::size_t(f.length));
  if (!m_source->readAt(f.offset, scratch.chunk.data(), scratch.chunk.size()))
    return Status::fail(frameText(i, "cannot be read"));
  return parseFrameHead(i, scratch);
}

Status Reader::parseFrameHead(std::uint32_t i, FrameScratch& scratch) const {
  const FrameInfo& f = m_frames[i];
  ByteCursor c(scratch.chunk.data(), scratch.chunk.size());
  // Tag and length must repeat what the index says.
  if (!c.tag(kFrameTag) || c.u32() != f.length)
    return Status::fail(frameText(i, "chunk does not match the index"));
  const std::size_t headStart = c.position();
  const std::uint32_t number = c.u32();
  const std::uint8_t kind = c.u8();
  const std::uint8_t encoding = c.u8();
  const std::uint16_t extra = c.u16();
  const std::uint32_t duration = c.u32();
  const std::uint32_t decoded = c.u32();
  const std::uint32_t compressed = c.u32();
  const std::uint32_t rectCount = c.u32();
  // rectCount is bounded by the bytes left before resizing, so a large claimed count cannot force
  // a large allocation.
  if (c.overrun() || rectCount > c.remaining() / kRectSize)
    return Status::fail(frameText(i, "damaged (bad rectangle count)"));
  scratch.rects.resize(rectCount);
  for (Rect& r : scratch.rects) r = Rect{c.u16(), c.u16(), c.u16(), c.u16()};
  const std::size_t extraStart = c.position();
  // The later fields are skipped here; for coded frames checkCoding parses them from extraStart.
  c.skip(extra);
  const std::size_t headEnd = c.position();
  const std::uint32_t storedCrc = c.u32();
  // The head checksum follows the later fields, and the compressed data must fill the rest of the
  // chunk exactly.
  if (c.overrun() || c.remaining() != compressed)
    return Status::fail(frameText(i, "damaged (sizes do not add up)"));
  // The checksum covers the head from the frame number through the later fields.
  if (crc32(scratch.chunk.data() + headStart, headEnd - headStart) != storedCrc)
    return Status::fail(frameText(i, "damaged (checksum mismatch)"));
  // Each head field that the index repeats must agree with it.
  if (number != i || kind != std::uint8_t(f.kind) || duration != f.durationMs || decoded != f.decodedBytes)
    return Status::fail(frameText(i, "does not match the index"));
  const bool known = encoding == kEncodingZstdBgra || encoding == kEncodingZstdBgraRowDelta ||
                     (encoding == kEncodingCoded && coded());
  if (!known) return Status::fail(frameText(i, "unknown pixel encoding"));
  scratch.encoding = encoding;
  std::uint64_t area = 0;
  for (const Rect& r : scratch.rects) {
    // Rectangles must be non-empty and lie inside the picture.
    if (r.w < 1 || r.h < 1 || r.x + r.w > m_width || r.y + r.h > m_height)
      return Status::fail(frameText(i, "rectangle outside the picture"));
    area += r.area();
  }
  // A key frame must be one rectangle covering the whole picture.
  if (f.kind == FrameKind::Key && !(rectCount == 1 && scratch.rects[0] == Rect{0, 0, m_width, m_height}))
    return Status::fail(frameText(i, "key frame does not cover the picture"));
  if (encoding == kEncodingCoded) {
    Status status = checkCoding(i, scratch, extraStart, extra);
    if (!status) return status;
  } else if (area * 4 != decoded) {
    return Status::fail(frameText(i, "rectangles do not match the decoded size"));
  }
  scratch.dataStart = c.position();
  scratch.dataSize = compressed;
  return checkPixelHeader(i, scratch);
}

// Only pixel data whose own zstd header agrees with the frame is given any
// buffer later (its picture, or the reference it is packed against): a few
// bytes that merely claim a large picture cost nothing.
Status Reader::checkPixelHeader(std::uint32_t i, const FrameScratch& scratch) const {
  const std::uint8_t* data = scratch.chunk.data() + scratch.dataStart;
  const std::uint32_t size = scratch.dataSize;
  const std::uint32_t decoded = m_frames[i].decodedBytes;
  // A frame with nothing decoded, such as a delta without changes, must carry no data.
  if (decoded == 0) return size == 0 ? Status::ok() : Status::fail(frameText(i, "damaged (data without rectangles)"));
  if (!hasContentChecksum(data, size)) return Status::fail(frameText(i, "damaged pixel data (no checksum)"));
  // A frame without a content size yields a value no 32-bit size equals, so it fails; the frame
  // must also end exactly at the data's end, leaving no second frame or trailing bytes.
  if (ZSTD_getFrameContentSize(data, size) != decoded || ZSTD_findFrameCompressedSize(data, size) != size)
    return Status::fail(frameText(i, "damaged pixel data (sizes do not match)"));
  return Status::ok();
}

Status Reader::checkCoding(std::uint32_t i, FrameScratch& scratch, std::size_t extraStart,
                           std::uint16_t extra) const {
  PixelCoding& coding = scratch.coding;
  Status status = PixelCoding::parse(scratch.chunk.data() + extraStart, extra, coding);
  if (!status) return Status::fail(frameText(i, status.text()));
  const FrameInfo& f = m_frames[i];
  // A key frame has no picture before it, so keep and reference are refused.
  if (f.kind == FrameKind::Key && (coding.has(kCodingKeep) || coding.has(kCodingReference)))
    return Status::fail(frameText(i, "key frame refers to a picture before it"));
  // An empty palette means the palette in force, which a key frame does not have.
  if (f.kind == FrameKind::Key && coding.indexed() && coding.palette.empty())
    return Status::fail(frameText(i, "key frame without a palette"));
  // Runs take as many bytes as they need, up to the most their rows can.
  const std::uint64_t size = coding.dataSize(scratch.rects);
  // Runs need between 1 byte and their rows' maximum; other layouts exactly dataSize. Example: a
  // filtered BGRA rectangle 10×2 needs 2 × 41 = 82 bytes.
  if (coding.has(kCodingRuns) ? f.decodedBytes > size || f.decodedBytes == 0 : f.decodedBytes != size)
    return Status::fail(frameText(i, "rectangles do not match the decoded size"));
  return Status::ok();
}

Status Reader::readPixels(std::uint32_t i, FrameScratch& scratch, Bytes& pixels, const Bytes* reference) const {
  const std::uint32_t decoded = m_frames[i].decodedBytes;
  // Nothing decoded leaves the pixels empty.
  if (decoded == 0) {
    pixels.clear();
    return Status::ok();
  }
  const bool referenced = scratch.encoding == kEncodingCoded && scratch.coding.has(kCodingReference);
  // Reference-compressed data needs the earlier picture laid out at exactly the decoded size.
  if (referenced && (!reference || reference->size() != decoded))
    return Status::fail(frameText(i, "no picture to compare against"));
  resizeDiscarding(pixels, decoded);
  Status status = decompress(i, scratch, pixels.data(), referenced ? reference->data() : nullptr, decoded);
  // Row deltas are undone only after decompression has succeeded.
  if (status && scratch.encoding == kEncodingZstdBgraRowDelta) undoRowDelta(scratch.rects, pixels.data());
  return status;
}

Status Reader::readPixelsAfterReference(std::uint32_t i, FrameScratch& scratch, Bytes& buffer,
                                        std::size_t referenceSize) const {
  const std::uint32_t decoded = m_frames[i].decodedBytes;
  const bool referenced = scratch.encoding == kEncodingCoded && scratch.coding.has(kCodingReference);
  // The reference must already fill the start of the buffer and match the frame's decoded size.
  if (!referenced || referenceSize != decoded || buffer.size() < referenceSize)
    return Status::fail(frameText(i, "no picture to compare against"));
  // Resized before any pointer is taken, so both pointers address the final storage; the frame
  // decodes right after the reference.
  buffer.resize(referenceSize + decoded);
  return decompress(i, scratch, buffer.data() + referenceSize, buffer.data(), referenceSize);
}

Status Reader::decompress(std::uint32_t i, const FrameScratch& scratch, std::uint8_t* out,
                          const std::uint8_t* reference, std::size_t referenceSize) const {
  const std::uint32_t decoded = m_frames[i].decodedBytes;
  // Resetting the session drops any prefix left from an earlier frame; a zstd prefix serves only
  // the next decompression, so it is set again on each call.
  ZSTD_DCtx_reset(scratch.context(), ZSTD_reset_session_only);
  if (reference) ZSTD_DCtx_refPrefix(scratch.context(), reference, referenceSize);
  const std::size_t got =
      ZSTD_decompressDCtx(scratch.context(), out, decoded, scratch.chunk.data() + scratch.dataStart, scratch.dataSize);
  if (ZSTD_isError(got)) {
    // zstd verifies the content checksum itself; that failure gets its own message.
    const bool checksum = ZSTD_getErrorCode(got) == ZSTD_error_checksum_wrong;
    return Status::fail(frameText(i, checksum ? "damaged pixel data (checksum mismatch)"
                                              : std::string("damaged pixel data (") + ZSTD_getErrorName(got) + ")"));
  }
  // Fewer bytes than the index states fail too.
  if (got != decoded) return Status::fail(frameText(i, "damaged pixel data (short)"));
  return Status::ok();
}

}  // namespace zyr
