#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zyr/format/ByteSource.h"
#include "zyr/format/Bytes.h"
#include "zyr/format/Format.h"
#include "zyr/format/PixelCoding.h"
#include "zyr/format/Status.h"

struct ZSTD_DCtx_s;

namespace zyr {

// Buffers one thread reuses from frame to frame while reading.
class FrameScratch {
 public:
  FrameScratch();
  ~FrameScratch();
  FrameScratch(const FrameScratch&) = delete;
  FrameScratch& operator=(const FrameScratch&) = delete;

  std::vector<std::uint8_t> chunk;  // the frame's chunk as stored
  std::vector<Rect> rects;          // the rectangles its pixel data covers
  std::uint8_t encoding = 0;
  PixelCoding coding;               // how coded pixel data is laid out (encoding 2)
  std::size_t dataStart = 0;        // where the pixel data starts in `chunk`
  std::uint32_t dataSize = 0;       // its compressed size
  ZSTD_DCtx_s* context() const { return m_context; }

 private:
  ZSTD_DCtx_s* m_context;
};

// Opens a ZYR file: checks its header, end record and frame index, and reads
// single frames on request. Every check that fails gives a Status with a
// clear text; nothing read from the file can make it allocate more than the
// file's own size, the picture size and the limits allow. After open() the
// reader is immutable, so several threads may read frames at once.
class Reader {
 public:
  Status open(std::shared_ptr<const ByteSource> source, const Limits& limits = {});

  std::uint32_t width() const { return m_width; }
  std::uint32_t height() const { return m_height; }
  std::uint16_t minorVersion() const { return m_minor; }
  std::uint32_t requiredFeatures() const { return m_required; }
  std::uint32_t frameCount() const { return std::uint32_t(m_frames.size()); }
  const FrameInfo& frame(std::uint32_t i) const { return m_frames[i]; }
  const std::vector<FrameInfo>& frames() const { return m_frames; }
  std::uint64_t totalDurationMs() const { return m_totalDurationMs; }
  std::uint64_t canvasBytes() const { return std::uint64_t(m_width) * m_height * 4; }
  std::uint64_t fileSize() const { return m_source ? m_source->size() : 0; }
  std::uint32_t keyFrameCount() const;

  // Reads frame i's chunk and checks its head against the index and its
  // checksum; leaves the rectangles, the encoding and the pixel coding in
  // `scratch`.
  Status readFrameHead(std::uint32_t i, FrameScratch& scratch) const;
  // Decompresses the pixel data of the frame readFrameHead() read into
  // `pixels` (resized to the frame's decoded size), against `reference` when
  // the frame is compressed against the picture before, and undoes the row
  // delta of encoding 1. Coded data (encoding 2) is left as stored.
  Status readPixels(std::uint32_t i, FrameScratch& scratch, Bytes& pixels, const Bytes* reference = nullptr) const;
  // The same for a frame compressed against the picture before, into
  // `buffer` after its first `referenceSize` bytes, which hold that
  // reference: in one block of memory zstd copies from the reference as
  // quickly as from the frame's own bytes.
  Status readPixelsAfterReference(std::uint32_t i, FrameScratch& scratch, Bytes& buffer,
                                  std::size_t referenceSize) const;

 private:
  Status readHead(std::uint64_t& headEnd);
  Status readIndex(std::uint64_t headEnd);
  Status parseEntries(const std::uint8_t* data, std::uint32_t entrySize, std::uint32_t count,
                      std::uint64_t headEnd, std::uint64_t indexOffset);
  Status parseFrameHead(std::uint32_t i, FrameScratch& scratch) const;
  Status checkPixelHeader(std::uint32_t i, const FrameScratch& scratch) const;
  Status decompress(std::uint32_t i, const FrameScratch& scratch, std::uint8_t* out, const std::uint8_t* reference,
                    std::size_t referenceSize) const;
  Status checkCoding(std::uint32_t i, FrameScratch& scratch, std::size_t extraStart, std::uint16_t extra) const;
  bool coded() const { return (m_required & kFeatureCodedPixels) != 0; }

  std::shared_ptr<const ByteSource> m_source;
  Limits m_limits;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint16_t m_minor = 0;
  std::uint32_t m_required = 0;
  std::vector<FrameInfo> m_frames;
  std::uint64_t m_totalDurationMs = 0;
};

}  // namespace zyr
