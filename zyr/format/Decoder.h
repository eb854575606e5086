#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zyr/format/Reader.h"

namespace zyr {

// Rebuilds whole pictures from a file's frames. It keeps the picture it
// made last, so going on to the next frame applies only that frame's
// rectangles; any other frame is reached from its key frame (the index says
// which), never from the start of the file.
//
// Pictures are width × height pixels of 4 bytes in the order blue, green,
// red, alpha, top row first, rows packed without padding.
class Decoder {
 public:
  explicit Decoder(std::shared_ptr<const Reader> reader);

  // Makes the picture hold frame `frame`. On failure the picture is undefined
  // and the next seek starts again from a key frame.
  Status seek(std::uint32_t frame);

  // What the seeks since the last takeChanges() rewrote: the rectangles, or
  // (true) the whole picture. Lets a caller refresh a copy it keeps. The
  // list is bounded: a longer one is reported as the whole picture.
  bool takeChanges(std::vector<Rect>& rects);

  // The frame the picture holds, or -1.
  std::int64_t current() const { return m_current; }
  const std::uint8_t* pixels() const { return m_canvas.data(); }
  std::size_t stride() const { return std::size_t(m_reader->width()) * 4; }
  const Reader& reader() const { return *m_reader; }

 private:
  Status apply(std::uint32_t frame);
  Status applyCoded(std::uint32_t frame);
  bool isWholePlainPicture(const PixelCoding& coding, const std::vector<Rect>& rects) const;
  void makeCanvas();
  void paste(const std::vector<Rect>& rects);
  void noteChanged(const std::vector<Rect>& rects);

  static constexpr std::size_t kMaxChanges = std::size_t(1) << 16;

  std::shared_ptr<const Reader> m_reader;
  FrameScratch m_scratch;
  Bytes m_canvas;
  Bytes m_patch;  // a frame's decoded data, after its reference where it has one
  std::vector<std::uint32_t> m_palette;  // the palette in force since the key frame
  std::int64_t m_current = -1;
  std::vector<Rect> m_changes;
  bool m_changedAll = true;
};

}  // namespace zyr
