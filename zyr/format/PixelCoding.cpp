/*
 * Encodes and decodes the pixel layouts of coded frames: the pixel-coding record, row prediction
 * filters, packed palette indices, runs of one colour, and the reference picture a frame is
 * compressed against. On the writing side filterRow, packIndices, appendRuns and buildReference
 * produce bytes laid out as the data stores them. On the reading side paintRows walks the decoded
 * bytes rectangle by rectangle and row by row, handing each rectangle to the indexed, BGRA or run
 * painter. All three painters share one rule: pixels holding the keep value leave the picture as
 * it was. PixelCoding::parse checks only the record's own consistency; checks that depend on the
 * frame stay with its caller.
 */
#include "zyr/format/PixelCoding.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zyr/format/ByteCursor.h"

namespace zyr {

// Pictures are handled as 32-bit words whose little-endian bytes are blue,
// green, red, alpha.
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian machine");

namespace {

// The only index widths an indexed record may declare; parse rejects any other.
bool validBits(std::uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

std::uint32_t loadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void storePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Picks whichever of left, up and up-left lies nearest to left + up − up-left, ties going to left,
// then to up. Example: left 10, up 20, up-left 15 give estimate 15 and distances 5, 5, 0, so
// up-left wins.
std::uint8_t paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return std::uint8_t(left);
  return std::uint8_t(toUp <= toUpLeft ? up : upLeft);
}

// The prediction of byte i from the row so far (`row`, already plain) and
// the row above (null: zeros).
std::uint8_t predict(RowFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t i) {
  // Neighbours sit 4 bytes away, the same channel of the pixel to the left; before the first
  // pixel, or with no row above, they count as 0.
  const int left = i >= 4 ? row[i - 4] : 0;
  const int up = above ? above[i] : 0;
  const int upLeft = above && i >= 4 ? above[i - 4] : 0;
  switch (filter) {
    case RowFilter::None: return 0;
    case RowFilter::Left: return std::uint8_t(left);
    case RowFilter::Up: return std::uint8_t(up);
    // Summed as int before halving, so 200 and 100 give 150 rather than a wrapped value.
    case RowFilter::Average: return std::uint8_t((left + up) >> 1);
    case RowFilter::Paeth: return paeth(left, up, upLeft);
    case RowFilter::Gradient: return std::uint8_t(left + up - upLeft);
  }
  return 0;
}

void unfilterUp(const std::uint8_t* coded, const std::uint8_t* above, std::size_t n, std::uint8_t* out) {
  // With no row above, Up adds zeros, so the coded bytes already are the row; the copy is skipped
  // when decoding in place.
  if (!above) {
    if (out != coded) std::memcpy(out, coded, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(coded[i] + above[i]);
}

// Left and gradient prediction undo to a running sum over the pixels of
// d = coded + up − up-left: out[i] = d[i] + out[i − 4]. Four pixels at a time,
// the sum taken inside the register in two shifts.
void unfilterRunningSum(const std::uint8_t* coded, const std::uint8_t* above, std::size_t n, std::uint8_t* out) {
  std::size_t i = 0;
#ifdef __SSE2__
  // Holds the last four restored pixels; its top lane carries the running sum into the next block
  // of 16 bytes.
  __m128i previous = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coded + i));
    if (above) {
      const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
      // Shifting by one pixel gives each lane the byte 4 to its left; the first lane's up-left
      // comes from the pixel before this block, or stays 0 at the row start.
      __m128i upLeft = _mm_slli_si128(up, 4);
      if (i >= 4) upLeft = _mm_or_si128(upLeft, _mm_cvtsi32_si128(int(loadPixel(above + i - 4))));
      d = _mm_sub_epi8(_mm_add_epi8(d, up), upLeft);
    }
    // Two shift-and-add steps turn four per-pixel values a, b, c, d into a, a+b, a+b+c, a+b+c+d,
    // each byte modulo 256.
    d = _mm_add_epi8(d, _mm_slli_si128(d, 4));
    d = _mm_add_epi8(d, _mm_slli_si128(d, 8));
    // Adds the previous block's last pixel, broadcast to all four lanes, so the sum continues
    // across blocks.
    d = _mm_add_epi8(d, _mm_shuffle_epi32(previous, 0xFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), d);
    previous = d;
  }
#endif
  // Finishes the bytes the vector loop left, or all of them without SSE2; out[i − 4] may come from
  // the vector stores.
  for (; i < n; ++i) {
    const int up = above ? above[i] : 0;
    const int upLeft = above && i >= 4 ? above[i - 4] : 0;
    const int left = i >= 4 ? out[i - 4] : 0;
    out[i] = std::uint8_t(coded[i] + left + up - upLeft);
  }
}

// Indices one byte each from bits packed into a row's bytes, leftmost
// highest; `Bits` fixed so the compiler unrolls each byte.
template <unsigned Bits>
void unpackIndices(const std::uint8_t* row, std::uint32_t count, std::uint8_t* out) {
  // Example with Bits 2: the byte 0b11100100 unpacks to indices 3, 2, 1, 0.
  constexpr unsigned perByte = 8 / Bits;
  constexpr unsigned mask = (1u << Bits) - 1;
  const std::uint32_t whole = count / perByte;
  for (std::uint32_t i = 0; i < whole; ++i)
    for (unsigned k = 0; k < perByte; ++k) out[i * perByte + k] = std::uint8_t((row[i] >> (8 - Bits * (k + 1))) & mask);
  // A width that is not a multiple of perByte leaves a part byte, whose unused low bits are
  // ignored.
  for (std::uint32_t x = whole * perByte; x < count; ++x)
    out[x] = std::uint8_t((row[whole] >> (8 - Bits * (x - whole * perByte + 1))) & mask);
}

void unpackIndices(const std::uint8_t* row, std::uint32_t count, std::uint8_t bits, std::uint8_t* out) {
  switch (bits) {
    case 1: return unpackIndices<1>(row, count, out);
    case 2: return unpackIndices<2>(row, count, out);
    case 4: return unpackIndices<4>(row, count, out);
    // 8 bits, the only other width parse admits, stores indices as plain bytes.
    default: std::memcpy(out, row, count);
  }
}

// Colours of all 256 indices, those past the palette 0, so painting needs
// no check per pixel; the indices are checked apart.
struct ColourTable {
  explicit ColourTable(const std::vector<std::uint32_t>& palette) {
    // Zeroing first makes indices past a short palette read 0; paintIndexedRow rejects such
    // indices before painting, except the keep index, which is never painted.
    std::memset(colours, 0, sizeof colours);
    std::memcpy(colours, palette.data(), std::min<std::size_t>(palette.size(), 256) * 4);
  }
  std::uint32_t colours[256];
};

Status paintIndexedRow(const PixelCoding& coding, const ColourTable& table, std::uint32_t size,
                       const std::uint8_t* indices, std::uint32_t width, std::uint8_t* out) {
  const bool keep = coding.has(kCodingKeep);
  const std::uint8_t keepIndex = std::uint8_t(coding.keep);
  bool outside = false;
  // Scans the whole row before writing, so a row with a bad index leaves the picture untouched;
  // the keep index may lie past the palette, since parse only requires it to fit the index bits.
  for (std::uint32_t x = 0; x < width; ++x) outside |= indices[x] >= size && !(keep && indices[x] == keepIndex);
  if (outside) return Status::fail("colour index outside the palette");
  if (!keep) {
    for (std::uint32_t x = 0; x < width; ++x) storePixel(out + std::size_t(x) * 4, table.colours[indices[x]]);
    return Status::ok();
  }
  // With keep, pixels at the keep index keep the colour already in the picture.
  for (std::uint32_t x = 0; x < width; ++x)
    if (indices[x] != keepIndex) storePixel(out + std::size_t(x) * 4, table.colours[indices[x]]);
  return Status::ok();
}

Status paintBgraRows(const PixelCoding& coding, const Rect& r, std::uint8_t* data, std::uint8_t* picture,
                     std::size_t stride) {
  const bool filtered = coding.has(kCodingRowFilters);
  const bool keep = coding.has(kCodingKeep);
  const std::size_t pixelBytes = std::size_t(r.w) * 4;
  const std::size_t rowBytes = std::size_t(coding.rowBytes(r.w));
  for (std::uint32_t y = 0; y < r.h; ++y) {
    // A stored row is its filter byte, when filtered, then 4 bytes per pixel; rows of one
    // rectangle lie rowBytes apart.
    std::uint8_t* stored = data + y * rowBytes;
    std::uint8_t* pixels = stored + (filtered ? 1 : 0);
    std::uint8_t* target = picture + (r.y + y) * stride + std::size_t(r.x) * 4;
    if (!keep) {
      // Without keep the stored rows are the picture's rows, so the row
      // above is the one just written into the picture: one pass.
      const std::uint8_t* above = y > 0 ? target - stride : nullptr;
      if (!filtered) std::memcpy(target, pixels, pixelBytes);
      else if (!unfilterRow(stored[0], pixels, above, pixelBytes, target)) return Status::fail("unknown row filter");
      continue;
    }
    // With keep, the picture's row above may hold old pixels where keep applied, so rows are
    // unfiltered in place in the data, each against the row above it there, already restored.
    const std::uint8_t* above = y > 0 ? pixels - rowBytes : nullptr;
    if (filtered && !unfilterRow(stored[0], pixels, above, pixelBytes, pixels))
      return Status::fail("unknown row filter");
    for (std::uint32_t x = 0; x < r.w; ++x) {
      const std::uint32_t v = loadPixel(pixels + std::size_t(x) * 4);
      // The keep word is compared after unfiltering, so keep refers to the restored pixel value.
      if (v != coding.keep) storePixel(target + std::size_t(x) * 4, v);
    }
  }
  return Status::ok();
}

// Reads a LEB128 number of at most 32 bits; false past the end or when
// too long.
bool readLength(const std::uint8_t*& at, const std::uint8_t* end, std::uint32_t& value) {
  // Seven bits per byte, lowest first: 0x85 0x01 gives 5 + 1·128 = 133. A fifth byte that still
  // has its top bit set fails.
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (at == end) return false;
    const std::uint8_t byte = *at++;
    value |= std::uint32_t(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

void fillPixels(std::uint8_t* target, std::uint32_t count, std::uint32_t v) {
  for (std::uint32_t i = 0; i < count; ++i) std::memcpy(target + std::size_t(i) * 4, &v, 4);
}

Status paintRunRows(const PixelCoding& coding, const Rect& r, const std::uint8_t*& at, const std::uint8_t* end,
                    std::uint8_t* picture, std::size_t stride) {
  const bool keep = coding.has(kCodingKeep);
  for (std::uint32_t y = 0; y < r.h; ++y) {
    std::uint8_t* target = picture + (r.y + y) * stride + std::size_t(r.x) * 4;
    for (std::uint32_t x = 0; x < r.w;) {
      std::uint32_t length = 0;
      // A run may not be empty, pass the end of its row, or lack its 4 pixel bytes, so the runs
      // tile each row exactly.
      if (!readLength(at, end, length) || length == 0 || length > r.w - x || end - at < 4)
        return Status::fail("runs do not fit their row");
      const std::uint32_t v = loadPixel(at);
      // `at` is shared by reference across rectangles, so the next rectangle's runs start where
      // this one's end.
      at += 4;
      // A run of the keep word leaves its pixels as they were.
      if (!keep || v != coding.keep) fillPixels(target + std::size_t(x) * 4, length, v);
      x += length;
    }
  }
  return Status::ok();
}

}  // namespace

void appendRuns(const std::uint32_t* pixels, std::uint32_t count, std::vector<std::uint8_t>& out) {
  for (std::uint32_t x = 0; x < count;) {
    // A run stops at `count`, so runs never cross the end of a row, as the decoder requires.
    std::uint32_t end = x + 1;
    while (end < count && pixels[end] == pixels[x]) ++end;
    // Low seven bits first, the top bit set while more follow: 300 becomes 0xAC then 0x02.
    for (std::uint32_t length = end - x; ; length >>= 7) {
      if (length < 0x80) {
        out.push_back(std::uint8_t(length));
        break;
      }
      out.push_back(std::uint8_t(0x80 | (length & 0x7F)));
    }
    const std::size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(&out[at], &pixels[x], 4);
    x = end;
  }
}

void PixelCoding::append(std::vector<std::uint8_t>& out) const {
  // 12 fixed bytes (model, flags, bits, a zero pad byte, keep, palette count, two zero pad bytes),
  // then 4 bytes per colour, the layout parse reads.
  ByteAppender a(out);
  a.u8(std::uint8_t(model));
  a.u8(flags);
  a.u8(bits);
  a.u8(0);
  a.u32(keep);
  a.u16(std::uint16_t(palette.size()));
  a.u16(0);
  for (std::uint32_t colour : palette) a.u32(colour);
}

Status PixelCoding::parse(const std::uint8_t* data, std::size_t size, PixelCoding& coding) {
  ByteCursor c(data, size);
  const std::uint8_t model = c.u8();
  coding.flags = c.u8();
  coding.bits = c.u8();
  c.skip(1);
  coding.keep = c.u32();
  const std::uint16_t paletteSize = c.u16();
  c.skip(2);
  // The palette count is bounded before the length is checked; the overrun check also catches a
  // record shorter than its 12 fixed bytes.
  if (paletteSize > kMaxPaletteSize) return Status::fail("damaged pixel coding (more than 256 colours)");
  if (c.overrun() || c.remaining() < std::size_t(paletteSize) * 4) return Status::fail("damaged pixel coding (too short)");
  coding.palette.resize(paletteSize);
  for (std::uint32_t& colour : coding.palette) colour = c.u32();
  // The model is checked only after the palette is read, so `coding` may be partly filled when
  // parse fails.
  if (model > 1) return Status::fail("unknown colour model");
  coding.model = ColourModel(model);
  if ((coding.flags & ~kCodingKnownFlags) != 0) return Status::fail("unknown pixel coding flags");
  // Runs stand only for BGRA pixels without filters or reference.
  if (coding.has(kCodingRuns) &&
      (coding.indexed() || coding.has(kCodingRowFilters) || coding.has(kCodingReference)))
    return Status::fail("damaged pixel coding (runs with other layouts)");
  if (!coding.indexed()) {
    // BGRA records carry neither index width nor palette; keep there is a whole pixel word and has
    // no bound.
    if (coding.bits != 0 || paletteSize != 0) return Status::fail("damaged pixel coding (palette on BGRA rows)");
    return Status::ok();
  }
  // An empty palette passes here, meaning the palette in force; whether one exists is left to the
  // caller.
  if (!validBits(coding.bits)) return Status::fail("damaged pixel coding (bits per index)");
  if (coding.has(kCodingRowFilters)) return Status::fail("damaged pixel coding (filters on indexed rows)");
  // Example: bits 2 allows 4 indices, so a palette of 5 colours or a keep index of 4 fails.
  const std::uint32_t indices = 1u << coding.bits;
  if (paletteSize > indices || (coding.has(kCodingKeep) && coding.keep >= indices))
    return Status::fail("damaged pixel coding (index beyond its bits)");
  return Status::ok();
}

std::uint64_t PixelCoding::rowBytes(std::uint32_t width) const {
  // Rounded up to whole bytes: width 10 at 2 bits needs (20 + 7) / 8 = 3 bytes.
  if (indexed()) return (std::uint64_t(width) * bits + 7) / 8;
  // The worst case is a run per pixel: one length byte and 4 colour bytes.
  if (has(kCodingRuns)) return std::uint64_t(width) * 5;  // runs of one pixel, at most
  // Example: a filtered row 10 pixels wide takes 41 bytes.
  return std::uint64_t(width) * 4 + (has(kCodingRowFilters) ? 1 : 0);
}

std::uint64_t PixelCoding::dataSize(const std::vector<Rect>& rects) const {
  std::uint64_t size = 0;
  for (const Rect& r : rects) size += rectBytes(r);
  return size;
}

PaletteLookup::PaletteLookup(const std::vector<std::uint32_t>& palette) {
  // Filling with byte 0xFF sets each int16 index to −1, which marks a slot empty.
  std::memset(m_indices, -1, sizeof m_indices);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The product's top 10 bits give a slot in 0..1023; collisions probe the next slot, wrapping
    // at kSlots. With up to 256 colours, at least three quarters of the slots stay empty, so
    // probes end quickly.
    std::size_t slot = (palette[i] * 0x9E3779B1u) >> 22;
    while (m_indices[slot] >= 0 && m_colours[slot] != palette[i]) slot = (slot + 1) % kSlots;
    // A repeated colour keeps the slot of its first, lowest index, so find returns that one.
    if (m_indices[slot] >= 0) continue;  // an earlier index has this colour
    m_colours[slot] = palette[i];
    m_indices[slot] = std::int16_t(i);
  }
}

int PaletteLookup::find(std::uint32_t colour) const {
  std::size_t slot = (colour * 0x9E3779B1u) >> 22;
  // Probes from the colour's slot until a match or an empty slot, which proves the colour absent.
  while (m_indices[slot] >= 0) {
    if (m_colours[slot] == colour) return m_indices[slot];
    slot = (slot + 1) % kSlots;
  }
  return -1;
}

void filterRow(RowFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t n,
               std::uint8_t* out) {
  // The plain cases as loops of their own: the encoder tries every filter on
  // every row, and these the compiler vectorises.
  const std::size_t head = std::min<std::size_t>(4, n);
  // Up against a missing row subtracts zeros, so it is a copy.
  if (filter == RowFilter::None || (filter == RowFilter::Up && !above)) {
    std::memcpy(out, row, n);
  } else if (filter == RowFilter::Up) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - above[i]);
  } else if (filter == RowFilter::Left || (filter == RowFilter::Gradient && !above)) {
    std::memcpy(out, row, head);
    for (std::size_t i = 4; i < n; ++i) out[i] = std::uint8_t(row[i] - row[i - 4]);
  } else if (filter == RowFilter::Gradient) {
    // The first pixel has no left or up-left, so Gradient there is row − above.
    for (std::size_t i = 0; i < head; ++i) out[i] = std::uint8_t(row[i] - above[i]);
    for (std::size_t i = 4; i < n; ++i) out[i] = std::uint8_t(row[i] - row[i - 4] - above[i] + above[i - 4]);
  } else {
    // Average and Paeth go byte by byte through predict, which reads the plain row.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(row[i] - predict(filter, row, above, i));
  }
}

bool unfilterRow(std::uint8_t filter, const std::uint8_t* coded, const std::uint8_t* above, std::size_t n,
                 std::uint8_t* out) {
  // The filter byte comes from the data, so values past Gradient are refused rather than cast.
  if (filter >= kRowFilterCount) return false;
  const auto kind = RowFilter(filter);
  if (kind == RowFilter::None) {
    if (out != coded) std::memcpy(out, coded, n);
  } else if (kind == RowFilter::Up) {
    unfilterUp(coded, above, n, out);
  } else if (kind == RowFilter::Left) {
    // Left is the running sum with no row above.
    unfilterRunningSum(coded, nullptr, n, out);
  } else if (kind == RowFilter::Gradient) {
    unfilterRunningSum(coded, above, n, out);
  } else {
    // predict reads bytes already restored in `out`; each coded byte is read before its own
    // position is written, so `out` may be `coded`.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(coded[i] + predict(kind, out, above, i));
  }
  return true;
}

void packIndices(const std::uint8_t* indices, std::uint32_t count, std::uint8_t bits, std::uint8_t* out) {
  if (bits == 8) {
    std::memcpy(out, indices, count);
    return;
  }
  // Indices are shifted in without masking, so each must fit `bits`; a final part byte is padded
  // with zero indices. Example at 4 bits: 1, 2, 3 give 0x12, 0x30.
  const std::uint32_t perByte = 8u / bits;
  for (std::uint32_t x = 0; x < count; x += perByte) {
    std::uint32_t byte = 0;
    for (std::uint32_t k = 0; k < perByte; ++k) byte = (byte << bits) | (x + k < count ? indices[x + k] : 0u);
    out[x / perByte] = std::uint8_t(byte);
  }
}

void buildReference(const PixelCoding& coding, const std::vector<std::uint32_t>& palette,
                    const std::vector<Rect>& rects, const std::uint8_t* picture, std::size_t stride,
                    std::uint8_t* out) {
  std::uint8_t* to = out;
  std::optional<PaletteLookup> lookup;
  if (coding.indexed()) lookup.emplace(palette);
  // A colour the palette lacks becomes the keep index, or 0 without keep.
  const std::uint8_t missing = std::uint8_t(coding.has(kCodingKeep) ? coding.keep : 0);
  std::vector<std::uint8_t> indices;
  for (const Rect& r : rects) {
    const std::size_t rowBytes = std::size_t(coding.rowBytes(r.w));
    // `to` advances by each rectangle's stored row size, so the output is laid out exactly like
    // the frame's data, dataSize(rects) bytes in all.
    for (std::uint32_t y = 0; y < r.h; ++y, to += rowBytes) {
      const std::uint8_t* from = picture + (r.y + y) * stride + std::size_t(r.x) * 4;
      if (!coding.indexed()) {
        const std::size_t filterByte = coding.has(kCodingRowFilters) ? 1 : 0;
        // Filter byte 0 is None, so the reference rows are the plain pixels.
        if (filterByte) to[0] = 0;
        std::memcpy(to + filterByte, from, std::size_t(r.w) * 4);
        continue;
      }
      indices.resize(r.w);
      std::uint32_t lastColour = 0;
      std::uint8_t lastIndex = 0;
      for (std::uint32_t x = 0; x < r.w; ++x) {
        const std::uint32_t colour = loadPixel(from + std::size_t(x) * 4);
        // Caches the last lookup, so a stretch of one colour costs a single hash probe.
        if (x == 0 || colour != lastColour) {
          const int index = lookup->find(colour);
          lastIndex = index >= 0 ? std::uint8_t(index) : missing;
          lastColour = colour;
        }
        indices[x] = lastIndex;
      }
      packIndices(indices.data(), r.w, coding.bits, to);
    }
  }
}

Status paintRows(const PixelCoding& coding, const std::vector<std::uint32_t>& palette,
                 const std::vector<Rect>& rects, std::uint8_t* data, std::size_t size, std::uint8_t* picture,
                 std::size_t stride) {
  // `at` walks the data across rectangles: the run painter advances it itself, the fixed layouts
  // by rectBytes.
  const std::uint8_t* at = data;
  const std::uint8_t* const end = data + size;
  std::optional<ColourTable> table;
  // The colour table is built once for all rectangles.
  if (coding.indexed()) table.emplace(palette);
  std::vector<std::uint8_t> indices;
  for (const Rect& r : rects) {
    Status status;
    if (coding.has(kCodingRuns)) {
      status = paintRunRows(coding, r, at, end, picture, stride);
    } else {
      // A writable pointer to the same position, since BGRA rows are unfiltered in place.
      std::uint8_t* rows = data + (at - data);
      // A fixed layout needs its whole rectangle present before any row is painted.
      if (std::uint64_t(end - at) < coding.rectBytes(r)) return Status::fail("pixel data too short");
      if (coding.indexed()) {
        const std::size_t rowBytes = std::size_t(coding.rowBytes(r.w));
        indices.resize(r.w);
        // Stops at the first row that fails, leaving later rows unpainted.
        for (std::uint32_t y = 0; status && y < r.h; ++y) {
          unpackIndices(rows + y * rowBytes, r.w, coding.bits, indices.data());
          // The palette's size, not the table's 256 entries, bounds the valid indices.
          status = paintIndexedRow(coding, *table, std::uint32_t(palette.size()), indices.data(), r.w,
                                   picture + (r.y + y) * stride + std::size_t(r.x) * 4);
        }
      } else {
        status = paintBgraRows(coding, r, rows, picture, stride);
      }
      at += coding.rectBytes(r);
    }
    if (!status) return status;
  }
  // Every byte must be used: runs that end early, or data longer than the rectangles need, fail.
  if (at != end) return Status::fail("runs do not fit their row");
  return Status::ok();
}

}  // namespace zyr
