#pragma once

#include <array>
#include <cstdint>

// Constants and plain records of the ZYR file format (docs/zyr-format.md).
namespace zyr {

inline constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'Z', 'Y', 'R', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::uint16_t kMajorVersion = 1;
// A file that uses nothing of 1.1 is written as 1.0, so older readers take it.
inline constexpr std::uint16_t kMinorVersion = 1;
inline constexpr std::uint16_t kPlainMinorVersion = 0;

// Required feature bits this reader knows. Bit 0: frames may use the coded
// pixel encoding (2), which a 1.0 reader cannot decode.
inline constexpr std::uint32_t kFeatureCodedPixels = 1u << 0;
inline constexpr std::uint32_t kKnownRequiredFeatures = kFeatureCodedPixels;

// Four-character chunk types, stored as their ASCII bytes in file order.
inline constexpr std::array<char, 4> kHeadTag{'H', 'E', 'A', 'D'};
inline constexpr std::array<char, 4> kFrameTag{'F', 'R', 'A', 'M'};
inline constexpr std::array<char, 4> kIndexTag{'I', 'N', 'D', 'X'};
inline constexpr std::array<char, 4> kEndTag{'Z', 'E', 'N', 'D'};

inline constexpr std::uint32_t kChunkHeaderSize = 8;    // type + payload length
inline constexpr std::uint32_t kHeadFieldsSize = 20;    // known HEAD fields before the CRC
inline constexpr std::uint32_t kIndexEntrySize = 32;    // known size of one index entry
inline constexpr std::uint32_t kFrameFixedHead = 24;    // frame head before the rectangles
inline constexpr std::uint32_t kRectSize = 8;
inline constexpr std::uint32_t kTrailerSize = 16;
inline constexpr std::uint32_t kMaxHeadPayload = 65536;

// Hard limits every reader enforces; they bound what reading may allocate.
inline constexpr std::uint32_t kMaxDimension = 16384;
inline constexpr std::uint32_t kMaxFrames = 1u << 20;
inline constexpr std::uint32_t kMinDurationMs = 1;
inline constexpr std::uint32_t kMaxDurationMs = 3'600'000;
inline constexpr std::uint64_t kMaxTotalDecodedBytes = 1ull << 40;

// How a frame's pixel data is stored: zstd over the rectangles' rows, either
// as they are, or with each row after a rectangle's first one stored as its
// byte-wise difference (mod 256) from the row above, which packs smooth
// pictures tighter and decodes faster.
inline constexpr std::uint8_t kEncodingZstdBgra = 0;
inline constexpr std::uint8_t kEncodingZstdBgraRowDelta = 1;
// Coded pixels (1.1): indexed or BGRA rows, per-row prediction filters,
// pixels that keep the picture before, and compression against that picture;
// described by a PixelCoding record in the frame head's later fields.
inline constexpr std::uint8_t kEncodingCoded = 2;

enum class FrameKind : std::uint8_t { Key = 0, Delta = 1 };

struct Rect {
  std::uint32_t x = 0, y = 0, w = 0, h = 0;
  std::uint64_t area() const { return std::uint64_t(w) * h; }
  bool operator==(const Rect&) const = default;
};

// Limits a reader applies; a caller may tighten them (the fuzzer does).
struct Limits {
  std::uint32_t maxDimension = kMaxDimension;
  std::uint32_t maxFrames = kMaxFrames;
  std::uint64_t maxCanvasBytes = std::uint64_t(kMaxDimension) * kMaxDimension * 4;
  std::uint64_t maxTotalDecodedBytes = kMaxTotalDecodedBytes;
  std::uint32_t knownFeatures = kKnownRequiredFeatures;  // 0 reads as a 1.0 reader did
};

// One entry of the frame index.
struct FrameInfo {
  std::uint64_t offset = 0;      // file offset of the frame's chunk
  std::uint32_t length = 0;      // payload length of that chunk
  std::uint32_t durationMs = 0;
  std::uint32_t decodedBytes = 0;
  std::uint32_t keyFrame = 0;    // where decoding of this frame starts
  FrameKind kind = FrameKind::Key;
};

}  // namespace zyr
