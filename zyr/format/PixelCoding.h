#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zyr/format/Format.h"
#include "zyr/format/Status.h"

namespace zyr {

// How the pixel data of a frame in the coded encoding is laid out, as stored
// in the frame head's later fields (docs/zyr-format.md, "Coded pixels").
enum class ColourModel : std::uint8_t { Bgra = 0, Indexed = 1 };

inline constexpr std::uint8_t kCodingRowFilters = 1u << 0;  // each row starts with its filter
inline constexpr std::uint8_t kCodingKeep = 1u << 1;        // the keep value leaves a pixel as it was
inline constexpr std::uint8_t kCodingReference = 1u << 2;   // compressed against the picture before
inline constexpr std::uint8_t kCodingRuns = 1u << 3;        // BGRA rows as runs of one colour
inline constexpr std::uint8_t kCodingKnownFlags = 0x0F;
inline constexpr std::uint32_t kCodingFixedSize = 12;       // the record before its palette
inline constexpr std::uint32_t kMaxPaletteSize = 256;

// Per-row prediction of BGRA rows, byte by byte against the byte 4 to the
// left (L), the byte above (U) and the byte above that one (UL).
enum class RowFilter : std::uint8_t { None = 0, Left = 1, Up = 2, Average = 3, Paeth = 4, Gradient = 5 };
inline constexpr std::uint8_t kRowFilterCount = 6;

struct PixelCoding {
  ColourModel model = ColourModel::Bgra;
  std::uint8_t flags = 0;
  std::uint8_t bits = 0;                 // bits per index, 1, 2, 4 or 8; 0 for BGRA
  std::uint32_t keep = 0;                // keep index, or keep pixel as a BGRA word
  std::vector<std::uint32_t> palette;    // BGRA words; empty: the palette in force

  bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
  bool indexed() const { return model == ColourModel::Indexed; }

  // The record as the frame head stores it, and back. parse() checks that
  // the record is consistent in itself; what depends on the frame (its kind,
  // the palette in force) the caller checks.
  void append(std::vector<std::uint8_t>& out) const;
  static Status parse(const std::uint8_t* data, std::size_t size, PixelCoding& coding);

  // Bytes of one stored row of a rectangle `width` pixels wide, with its
  // filter byte, and of all the rectangles' rows. Rows stored as runs have
  // no fixed size: for them these give the most they can take.
  std::uint64_t rowBytes(std::uint32_t width) const;
  std::uint64_t rectBytes(const Rect& r) const { return rowBytes(r.w) * r.h; }
  std::uint64_t dataSize(const std::vector<Rect>& rects) const;
};

// Finds a colour's lowest index in a palette of up to 256 colours.
class PaletteLookup {
 public:
  explicit PaletteLookup(const std::vector<std::uint32_t>& palette);
  // The index, or -1 when the colour is not in the palette.
  int find(std::uint32_t colour) const;

 private:
  static constexpr std::size_t kSlots = 1024;
  std::uint32_t m_colours[kSlots];
  std::int16_t m_indices[kSlots];
};

// Row filters, byte-wise modulo 256 over rows of `n` bytes; `above` is null
// for a rectangle's first row, where the row above counts as zeros.
void filterRow(RowFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t n,
               std::uint8_t* out);
// Undoes a filter from `coded` into `out` (which may be `coded` itself).
// False for a filter byte that names no filter.
bool unfilterRow(std::uint8_t filter, const std::uint8_t* coded, const std::uint8_t* above, std::size_t n,
                 std::uint8_t* out);

// Indices packed `bits` to a byte, the leftmost pixel in the highest bits.
void packIndices(const std::uint8_t* indices, std::uint32_t count, std::uint8_t bits, std::uint8_t* out);

// The reference a frame with kCodingReference is compressed against: its
// rectangles' pixels in the picture before, laid out as the frame's own data
// would hold them unfiltered (filter bytes 0, colours as palette indices, a
// colour the palette lacks as the keep index or 0), into the
// coding.dataSize(rects) bytes at `out`.
void buildReference(const PixelCoding& coding, const std::vector<std::uint32_t>& palette,
                    const std::vector<Rect>& rects, const std::uint8_t* picture, std::size_t stride,
                    std::uint8_t* out);

// Appends one row as runs: for each run of equal pixels its length as a
// LEB128 number, then the pixel.
void appendRuns(const std::uint32_t* pixels, std::uint32_t count, std::vector<std::uint8_t>& out);

// Writes decoded data (`size` bytes) onto the picture: undoes the row
// filters (in place in `data`), maps indices through `palette`, expands
// runs, and leaves pixels holding the keep value as they were. Fails on an
// unknown filter, an index outside the palette, or runs that do not fill
// their rows and the data exactly.
Status paintRows(const PixelCoding& coding, const std::vector<std::uint32_t>& palette,
                 const std::vector<Rect>& rects, std::uint8_t* data, std::size_t size, std::uint8_t* picture,
                 std::size_t stride);

}  // namespace zyr
