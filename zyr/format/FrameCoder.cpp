/*
 * FrameCoder offers coding plans: keyPlans covers the whole picture, and deltaPlans gives several
 * plans for each candidate rectangle set. build turns one plan, the picture and the packed
 * previous picture into a CodedFrame. The frame holds either palette indices or BGRA rows, with
 * unchanged pixels replaced by a keep value, and filters or runs where the plan asks. When the
 * plan sets reference, the frame also holds the previous picture laid out the same way. accept
 * must be given the frame finally written, so that the palette choosePalette builds on matches the
 * one a Decoder holds.
 */
#include "zyr/format/FrameCoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace zyr {
namespace {

// Above this much pixel data a frame tries fewer plans, so large pictures
// (video) encode in reasonable time.
constexpr std::uint64_t kLargeFrameBytes = 2u << 20;

// memcpy reads the 4 bytes without alignment or aliasing limits. The value is only compared,
// hashed or copied back, so byte order does not matter.
std::uint32_t pixelAt(const std::uint8_t* picture, std::size_t stride, std::uint32_t x, std::uint32_t y) {
  std::uint32_t v;
  std::memcpy(&v, picture + y * stride + std::size_t(x) * 4, 4);
  return v;
}

// Overlapping rectangles are counted twice.
std::uint64_t areaOf(const std::vector<Rect>& rects) {
  std::uint64_t area = 0;
  for (const Rect& r : rects) area += r.area();
  return area;
}

// Calls f(x, y, pixel, kept) for every pixel of the rectangles, row by row.
template <class F>
void forEachPixel(const std::vector<Rect>& rects, const std::uint8_t* picture, std::size_t stride,
                  const std::uint8_t* previous, std::size_t previousStride, bool keep, F&& f) {
  // previous is read only when keep is set, because of the && short-circuit below.
  for (const Rect& r : rects)
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y)
      for (std::uint32_t x = r.x; x < r.x + r.w; ++x) {
        const std::uint32_t v = pixelAt(picture, stride, x, y);
        f(v, keep && v == pixelAt(previous, previousStride, x, y));
      }
}

// The distinct colours in first-seen order; false past `limit`.
class ColourSet {
 public:
  // add returns false only for a new colour once `limit` colours are held, and the set is then
  // left unchanged.
  bool add(std::uint32_t colour, std::size_t limit) {
    // Repeating the last colour skips probing. The emptiness test matters because m_last starts at
    // 0, which may never have been added.
    if (colour == m_last && !m_colours.empty()) return true;
    m_last = colour;
    // The product wraps at 32 bits and the shift keeps its top 11 bits, so slot lies in 0..2047,
    // one of the kSlots entries.
    std::size_t slot = (colour * 0x9E3779B1u) >> 21;
    // Linear probing: this walks occupied slots until it finds the colour or a free slot, wrapping
    // at the end.
    while (m_used[slot]) {
      if (m_slots[slot] == colour) return true;
      slot = (slot + 1) % kSlots;
    }
    if (m_colours.size() >= limit) return false;
    m_used[slot] = true;
    m_slots[slot] = colour;
    m_colours.push_back(colour);
    return true;
  }
  const std::vector<std::uint32_t>& colours() const { return m_colours; }

 private:
  static constexpr std::size_t kSlots = 2048;
  std::array<std::uint32_t, kSlots> m_slots{};
  std::array<bool, kSlots> m_used{};
  std::vector<std::uint32_t> m_colours;
  std::uint32_t m_last = 0;
};

// Gives the smallest of 1, 2, 4 or 8 bits that holds the index. For example, 5 needs 4 bits, and
// 16 needs 8.
std::uint8_t bitsFor(std::uint32_t largestIndex) {
  if (largestIndex < 2) return 1;
  if (largestIndex < 4) return 2;
  if (largestIndex < 16) return 4;
  return 8;
}

// A keep value that no stored pixel has.
bool findKeepColour(const std::vector<Rect>& rects, const std::uint8_t* picture, std::size_t stride,
                    const std::uint8_t* previous, std::size_t previousStride, std::uint32_t& keep) {
  // Candidates are tried in order, and the first one that no stored pixel equals is chosen.
  static constexpr std::uint32_t kCandidates[] = {0x00000000u, 0x00FF00FFu, 0x0000FF01u, 0x01FE02FDu, 0x7F3C5A11u};
  for (std::uint32_t candidate : kCandidates) {
    bool present = false;
    forEachPixel(rects, picture, stride, previous, previousStride, true,
                 [&](std::uint32_t v, bool kept) { present |= !kept && v == candidate; });
    if (!present) {
      keep = candidate;
      return true;
    }
  }
  // If every candidate occurs, build rejects the plan.
  return false;
}

// Sum of the filtered bytes read as signed values: the usual guess at which
// filter packs a row best.
std::uint64_t rowCost(const std::uint8_t* filtered, std::size_t n) {
  std::uint64_t cost = 0;
  // Each byte is read as -128..127, so 0xFF costs 1 and 0x80 costs 128: small changes either way
  // are cheap.
  for (std::size_t i = 0; i < n; ++i) cost += std::uint64_t(std::abs(int(std::int8_t(filtered[i]))));
  return cost;
}

// Average and Paeth depend on the pixel to the left through a choice or a
// halving, so a reader undoes them one pixel at a time, several times slower
// than the others; the writer leaves them to other writers.
bool undoesQuickly(RowFilter filter) { return filter != RowFilter::Average && filter != RowFilter::Paeth; }

void appendFilteredRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, bool upOnly,
                       std::vector<std::uint8_t>& scratch, std::vector<std::uint8_t>& out) {
  scratch.resize(n);
  std::uint64_t bestCost = ~0ull;
  std::uint8_t best = std::uint8_t(RowFilter::Up);
  // With upOnly the loop never runs and Up is used. A tie keeps the earlier filter, because the
  // test is strictly less-than.
  for (std::uint8_t f = 0; f < kRowFilterCount && !upOnly; ++f) {
    if (!undoesQuickly(RowFilter(f))) continue;
    filterRow(RowFilter(f), row, above, n, scratch.data());
    const std::uint64_t cost = rowCost(scratch.data(), n);
    if (cost < bestCost) bestCost = cost, best = f;
  }
  // The best filter is applied again, because scratch holds the last one tried.
  filterRow(RowFilter(best), row, above, n, scratch.data());
  // Each row is stored as its filter byte followed by n filtered bytes.
  out.push_back(best);
  out.insert(out.end(), scratch.begin(), scratch.end());
}

}  // namespace

// Large pictures (video) keep to the filter that undoes fastest: the mixed
// filters the trial prefers pack no smaller there at the final level, and
// undoing them would cost playback most of a core.
std::vector<CodingPlan> FrameCoder::keyPlans() const {
  // Key plans have no keep or reference flags. The three plans are indexed, filtered BGRA (Up only
  // when large) and BGRA runs.
  const std::vector<Rect> whole{Rect{0, 0, m_width, m_height}};
  // For example, 1024×512 pixels × 4 is exactly 2097152 bytes, which is not larger than the limit,
  // so all filters are tried.
  const bool large = areaOf(whole) * 4 > kLargeFrameBytes;
  return {CodingPlan{FrameKind::Key, whole, ColourModel::Indexed, false, false, false},
          CodingPlan{FrameKind::Key, whole, ColourModel::Bgra, false, false, true, false, large},
          CodingPlan{FrameKind::Key, whole, ColourModel::Bgra, false, false, false, true}};
}

std::vector<CodingPlan> FrameCoder::deltaPlans(const std::vector<std::vector<Rect>>& rectSets) const {
  std::vector<CodingPlan> plans;
  for (const std::vector<Rect>& rects : rectSets) {
    const bool large = areaOf(rects) * 4 > kLargeFrameBytes;
    auto add = [&](ColourModel model, bool keep, bool reference, bool filters, bool runs = false,
                   bool upOnly = false) {
      plans.push_back(CodingPlan{FrameKind::Delta, rects, model, keep, reference, filters, runs, upOnly});
    };
    // Every rectangle set gets six plans. Small sets get two more: keep with filters, and keep
    // with reference.
    add(ColourModel::Indexed, true, true, false);
    add(ColourModel::Indexed, true, false, false);
    add(ColourModel::Indexed, false, true, false);
    add(ColourModel::Bgra, false, false, true, false, large);
    add(ColourModel::Bgra, false, true, false);
    add(ColourModel::Bgra, true, false, false, true);
    if (large) continue;
    add(ColourModel::Bgra, true, false, true);
    add(ColourModel::Bgra, true, true, false);
  }
  return plans;
}

bool FrameCoder::build(const CodingPlan& plan, const std::uint8_t* picture, std::size_t stride,
                       const std::uint8_t* previous, CodedFrame& out) const {
  // Every output field is reset, so a CodedFrame can be reused across plans. The flags mirror the
  // plan.
  out.plan = plan;
  out.coding = PixelCoding{};
  out.coding.model = plan.model;
  out.coding.flags = std::uint8_t((plan.keep ? kCodingKeep : 0) | (plan.reference ? kCodingReference : 0) |
                                  (plan.filters ? kCodingRowFilters : 0) | (plan.runs ? kCodingRuns : 0));
  out.data.clear();
  out.reference.clear();
  if (plan.model == ColourModel::Indexed) return buildIndexed(picture, stride, previous, out);
  // The previous picture is packed at width × 4 bytes per row, while `picture` uses the caller's
  // stride.
  if (plan.keep && !findKeepColour(plan.rects, picture, stride, previous, std::size_t(m_width) * 4, out.coding.keep))
    return false;
  buildBgra(picture, stride, previous, out);
  return true;
}

bool FrameCoder::buildIndexed(const std::uint8_t* picture, std::size_t stride, const std::uint8_t* previous,
                              CodedFrame& out) const {
  const CodingPlan& plan = out.plan;
  const std::size_t previousStride = std::size_t(m_width) * 4;
  ColourSet set;
  bool fits = true;
  forEachPixel(plan.rects, picture, stride, previous, previousStride, plan.keep,
               [&](std::uint32_t v, bool kept) { fits = fits && (kept || set.add(v, kMaxPaletteSize)); });
  std::vector<std::uint32_t> palette;
  if (!fits || !choosePalette(set.colours(), out, palette)) return false;

  const PaletteLookup lookup(palette);
  std::vector<std::uint8_t> indices;
  for (const Rect& r : plan.rects) {
    // Each row's indices are packed on their own, so every row starts on a byte boundary of
    // out.data.
    const std::size_t rowBytes = std::size_t(out.coding.rowBytes(r.w));
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
      indices.resize(r.w);
      for (std::uint32_t x = 0; x < r.w; ++x) {
        const std::uint32_t v = pixelAt(picture, stride, r.x + x, y);
        const bool kept = plan.keep && v == pixelAt(previous, previousStride, r.x + x, y);
        // One index byte per pixel is collected first, then packed to coding.bits each.
        indices[x] = std::uint8_t(kept ? out.coding.keep : std::uint32_t(lookup.find(v)));
      }
      const std::size_t at = out.data.size();
      out.data.resize(at + rowBytes);
      packIndices(indices.data(), r.w, out.coding.bits, out.data.data() + at);
    }
  }
  // The reference uses the same palette, so it lines up index for index with the data.
  if (plan.reference) layOutReference(palette, previous, out);
  return true;
}

// Prefers the palette in force: frames that share indices compress well
// against each other. A palette that grows keeps its old indices.
bool FrameCoder::choosePalette(const std::vector<std::uint32_t>& colours, CodedFrame& out,
                               std::vector<std::uint32_t>& palette) const {
  // This starts from the palette in force and appends only new colours, so existing indices keep
  // their meaning.
  const bool key = out.plan.kind == FrameKind::Key;
  const bool keep = out.plan.keep;
  const PaletteLookup inForce(m_palette);
  palette = m_palette;
  for (std::uint32_t c : colours)
    if (inForce.find(c) < 0) palette.push_back(c);
  // reused means no colour was added to a non-empty palette in force.
  const bool reused = palette.size() == m_palette.size() && !m_palette.empty();
  // A slot is reserved for keep. If the grown palette is too big, this frame's own colours alone
  // are tried, and if even those are too many the plan fails.
  if (palette.size() + (keep ? 1 : 0) > kMaxPaletteSize) palette = colours;
  if (palette.size() + (keep ? 1 : 0) > kMaxPaletteSize) return false;
  // When every pixel is kept the colour list is empty, but the palette still gets one entry.
  if (palette.empty()) palette.push_back(0);
  std::vector<bool> used(kMaxPaletteSize, false);
  const PaletteLookup lookup(palette);
  for (std::uint32_t c : colours) used[std::size_t(lookup.find(c))] = true;
  std::uint32_t largest = std::uint32_t(palette.size() - 1);
  // keep takes the lowest index that this frame's colours do not use. For example, with a palette
  // of 3 where indices 0 and 2 are used, keep is 1 and the largest index is 2, so 2 bits. If all
  // three are used, keep is 3, still 2 bits.
  if (keep) {
    std::uint32_t k = 0;
    while (k < kMaxPaletteSize && used[k]) ++k;
    if (k >= kMaxPaletteSize) return false;
    out.coding.keep = k;
    largest = std::max(largest, k);
  }
  out.coding.bits = bitsFor(largest);
  // The palette is stored when it changed, and always on key frames, because a decoder clears its
  // palette there.
  if (!reused || key) out.coding.palette = palette;
  return true;
}

void FrameCoder::layOutReference(const std::vector<std::uint32_t>& palette, const std::uint8_t* previous,
                                 CodedFrame& out) const {
  // The reference is laid out in the data's own size and layout, as Decoder rebuilds it from its
  // own picture before reading the data.
  out.reference.resize(std::size_t(out.coding.dataSize(out.plan.rects)));
  buildReference(out.coding, palette, out.plan.rects, previous, std::size_t(m_width) * 4, out.reference.data());
}

void FrameCoder::buildBgra(const std::uint8_t* picture, std::size_t stride, const std::uint8_t* previous,
                           CodedFrame& out) const {
  const CodingPlan& plan = out.plan;
  const std::size_t previousStride = std::size_t(m_width) * 4;
  std::vector<std::uint8_t> row, above, scratch;
  // The exact size is reserved only without runs, because run output length varies.
  if (!plan.runs) out.data.reserve(std::size_t(out.coding.dataSize(plan.rects)));
  for (const Rect& r : plan.rects) {
    const std::size_t n = std::size_t(r.w) * 4;
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
      // The row is copied, so keep substitution never touches the caller's picture.
      row.assign(picture + y * stride + std::size_t(r.x) * 4, picture + y * stride + std::size_t(r.x) * 4 + n);
      if (plan.keep)
        for (std::uint32_t x = 0; x < r.w; ++x)
          if (pixelAt(picture, stride, r.x + x, y) == pixelAt(previous, previousStride, r.x + x, y))
            std::memcpy(&row[std::size_t(x) * 4], &out.coding.keep, 4);
      // Filters take priority over runs, and runs over raw rows. A rectangle's first row is
      // filtered with no row above. Later rows are filtered against the row above after keep
      // substitution, which is what a reader rebuilds.
      if (plan.filters)
        appendFilteredRow(row.data(), y > r.y ? above.data() : nullptr, n, plan.upOnly, scratch, out.data);
      else if (plan.runs) appendRuns(reinterpret_cast<const std::uint32_t*>(row.data()), r.w, out.data);
      else out.data.insert(out.data.end(), row.begin(), row.end());
      // After the swap, above holds the row just stored, and row is reassigned on the next pass.
      above.swap(row);
    }
  }
  // BGRA references use no palette.
  if (plan.reference) layOutReference({}, previous, out);
}

void FrameCoder::accept(const CodedFrame& frame) {
  // This mirrors the Decoder: a key frame clears the palette, and any palette a frame carries
  // replaces the one in force.
  if (frame.plan.kind == FrameKind::Key) m_palette.clear();
  if (!frame.coding.palette.empty()) m_palette = frame.coding.palette;
}

}  // namespace zyr
