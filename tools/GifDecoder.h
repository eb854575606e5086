#pragma once

#include <QRect>
#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/Canvas.h"
#include "tools/FrameClock.h"
#include "tools/FrameSource.h"
#include "tools/LzwDecoder.h"

// The frames of a GIF, composed as web browsers show them: the canvas starts
// transparent; "restore to background" clears the frame's area to
// transparent (not to the background colour); "restore to previous" (3, and
// the 4 some encoders write) brings back what the frame covered; frames
// reaching past the canvas are cut off; delays of 10 ms or less last 100 ms.
// Reads from memory the caller keeps alive.
class GifDecoder : public FrameSource {
 public:
  GifDecoder(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  // Reads the header and the global colour table and sets up the canvas.
  zyr::Status open();
  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_canvas.image(); }
  int durationMs() const override { return m_durationMs; }

 private:
  using Palette = std::array<QRgb, 256>;
  struct Control {
    int disposal = 0;
    int delayCs = 0;
    int transparent = -1;
  };

  bool take(std::size_t count, const std::uint8_t*& bytes);
  zyr::Status fail(const std::string& what) const;
  void readPalette(const std::uint8_t* bytes, int entries, Palette& palette) const;
  zyr::Status readExtension();
  zyr::Status skipSubBlocks();
  zyr::Status readFrame();
  zyr::Status decodePixels(const QRect& area, bool interlaced, const Palette& palette);
  void dispose();

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  Canvas m_canvas;
  Palette m_global{};
  bool m_hasGlobal = false;
  Control m_control;
  int m_pendingDisposal = 0;
  QRect m_pendingArea;
  int m_frames = 0;
  int m_durationMs = 0;
  FrameClock m_clock;
  LzwDecoder m_lzw;
};
