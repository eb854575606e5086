#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zyr/format/Format.h"
#include "zyr/format/PixelCoding.h"

namespace zyr {

// One way to store a frame in the coded encoding.
struct CodingPlan {
  FrameKind kind = FrameKind::Key;
  std::vector<Rect> rects;
  ColourModel model = ColourModel::Bgra;
  bool keep = false;       // unchanged pixels hold the keep value
  bool reference = false;  // compressed against the picture before
  bool filters = false;    // BGRA rows with prediction filters
  bool runs = false;       // BGRA rows as runs of one colour
  bool upOnly = false;     // with filters: every row predicted from the row above (fastest to decode)
};

// A frame ready to compress: its head's coding record, the bytes to store
// and, for a plan with a reference, the bytes to compress them against.
struct CodedFrame {
  CodingPlan plan;
  PixelCoding coding;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> reference;
};

// Turns pictures into coded frames the way a reader decodes them. It keeps
// the palette in force (as a reader does), so frames in a row can share one.
class FrameCoder {
 public:
  FrameCoder(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height) {}

  // The plans worth trying for a key frame, or for a delta frame over
  // `rectSets` (alternative sets of changed rectangles).
  std::vector<CodingPlan> keyPlans() const;
  std::vector<CodingPlan> deltaPlans(const std::vector<std::vector<Rect>>& rectSets) const;

  // Builds a plan; false when it cannot hold the picture (more colours than
  // a palette takes). `previous` is the picture before, for delta frames.
  bool build(const CodingPlan& plan, const std::uint8_t* picture, std::size_t stride, const std::uint8_t* previous,
             CodedFrame& out) const;

  // Takes the frame as written: its palette comes into force.
  void accept(const CodedFrame& frame);

 private:
  bool buildIndexed(const std::uint8_t* picture, std::size_t stride, const std::uint8_t* previous,
                    CodedFrame& out) const;
  bool choosePalette(const std::vector<std::uint32_t>& colours, CodedFrame& out,
                     std::vector<std::uint32_t>& palette) const;
  void buildBgra(const std::uint8_t* picture, std::size_t stride, const std::uint8_t* previous, CodedFrame& out) const;
  void layOutReference(const std::vector<std::uint32_t>& palette, const std::uint8_t* previous, CodedFrame& out) const;

  std::uint32_t m_width;
  std::uint32_t m_height;
  std::vector<std::uint32_t> m_palette;  // in force since the last key frame
};

}  // namespace zyr
