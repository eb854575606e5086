#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "zyr/format/ByteSink.h"
#include "zyr/format/ChangeFinder.h"
#include "zyr/format/Format.h"
#include "zyr/format/FrameCoder.h"
#include "zyr/format/Status.h"

struct ZSTD_CCtx_s;

namespace zyr {

struct WriterOptions {
  // zstd levels. In 1.0 frames whole pictures decode markedly faster from
  // higher levels, and every jump starts at one, so key frames are packed
  // harder. Coded frames use `level` and `keyLevel` (`largeLevel` and
  // `largeKeyLevel` past `largeBytes` of data or in video-size pictures, so
  // these stay quick to encode), after their plans were compared at
  // `trialLevel`.
  int level = 19;
  int keyLevel = 19;
  int largeLevel = 12;
  int largeKeyLevel = 15;
  std::size_t largeBytes = 256u << 10;
  // Pictures of more than `videoBytes` (video) use the large levels in every
  // frame: what higher levels save there costs decoding time in playback.
  std::size_t videoBytes = 2u << 20;
  int trialLevel = 3;
  std::uint32_t keyInterval = 120;   // a key frame at least this often (bounds random access)
  std::uint32_t tile = 16;           // grid on which changed rectangles are found
  double keyAreaFraction = 0.5;      // a frame changing at least this much may be stored whole
  double keyPreference = 1.25;       // ... and is, when that costs at most this much more
  bool coded = true;                 // coded pixels (1.1) where they pack smaller; false: 1.0 only
  bool rowDelta = true;              // 1.0 frames: rows as differences from the row above
  // When set, only the plans it accepts are tried (a frame that none fits
  // fails to write): for tools and tests that want one encoding.
  std::function<bool(const CodingPlan&)> allowPlan;
};

// Writes a ZYR file: header, one chunk per frame, frame index and end record.
// addFrame() compares each picture with the one before and stores either the
// whole picture (a key frame) or only the rectangles that changed.
class Writer {
 public:
  explicit Writer(ByteSink& sink, WriterOptions options = {});
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Status begin(std::uint32_t width, std::uint32_t height);
  // A picture of width × height pixels, 4 bytes each (blue, green, red,
  // alpha), rows `stride` bytes apart, shown for durationMs.
  Status addFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs);
  Status finish();

  std::uint32_t frameCount() const { return std::uint32_t(m_index.size()); }
  std::uint64_t bytesWritten() const { return m_offset; }

 private:
  Status put(const std::vector<std::uint8_t>& bytes);
  Status emitFrame(FrameKind kind, std::uint8_t encoding, std::uint32_t durationMs, const std::vector<Rect>& rects,
                   const std::vector<std::uint8_t>& extra, const std::uint8_t* packed, std::size_t packedSize,
                   std::size_t decodedSize);
  Status compress(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>* reference, int level);
  int levelFor(bool key, std::size_t dataBytes) const;
  Status addPlainFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs);
  Status addCodedFrame(const std::uint8_t* bgra, std::size_t stride, std::uint32_t durationMs);
  std::vector<std::vector<Rect>> changedRectSets(const std::uint8_t* bgra, std::size_t stride) const;
  // Leaves the chosen plan, built, in m_coded.
  Status choosePlan(const std::vector<CodingPlan>& plans, const std::uint8_t* bgra, std::size_t stride);
  void keepPicture(const std::uint8_t* bgra, std::size_t stride);
  void gather(const std::uint8_t* bgra, std::size_t stride, const std::vector<Rect>& rects);
  bool wantsKeyFrame(const std::vector<Rect>& rects) const;
  bool keyFrameDue() const;
  Status settleHeader();

  ByteSink& m_sink;
  WriterOptions m_options;
  ChangeFinder m_finder;
  ZSTD_CCtx_s* m_context;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint64_t m_offset = 0;
  std::uint32_t m_lastKey = 0;
  bool m_begun = false;
  bool m_usedCoded = false;
  bool m_finished = false;
  std::vector<FrameInfo> m_index;
  std::vector<std::uint8_t> m_previous;
  std::vector<std::uint8_t> m_patch;
  std::vector<std::uint8_t> m_compressed;
  std::vector<std::uint8_t> m_chunk;
  FrameCoder m_coder{1, 1};
  CodedFrame m_coded;
  CodedFrame m_bestDelta;
  CodedFrame m_bestKey;
};

}  // namespace zyr
