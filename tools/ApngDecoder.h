#pragma once

#include <QByteArray>
#include <QRect>
#include <cstddef>
#include <cstdint>

#include "tools/Canvas.h"
#include "tools/FrameClock.h"
#include "tools/FrameSource.h"

// The frames of an animated PNG. Each frame's data (IDAT or fdAT chunks)
// is wrapped into a PNG of its own, with the frame's size and the file's
// palette and transparency, and decoded by Qt's PNG reader; the frames are
// then composed by their dispose operations (none, background, previous) and
// blend operations (source, over). Whether the default image is the first
// frame or stands apart depends on whether an fcTL comes before the IDAT.
// Reads from memory the caller keeps alive.
class ApngDecoder : public FrameSource {
 public:
  ApngDecoder(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  // True when a PNG file holds an acTL before its image data.
  static bool isAnimated(const std::uint8_t* data, std::size_t size);

  zyr::Status open();
  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_canvas.image(); }
  int durationMs() const override { return m_durationMs; }

 private:
  struct Chunk {
    std::uint32_t type = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
  };
  struct FrameControl {
    QRect area;
    double delayMs = 0;
    int dispose = 0;
    int blend = 0;
  };

  zyr::Status nextChunk(Chunk& chunk);
  zyr::Status fail(const std::string& what) const;
  zyr::Status checkSequence(const Chunk& chunk);
  zyr::Status readFrameControl(const Chunk& chunk, FrameControl& control);
  zyr::Status gatherData(QByteArray& data);
  zyr::Status decodeFrame(const FrameControl& control, const QByteArray& data, QImage& frame) const;
  zyr::Status compose(const FrameControl& control, const QImage& frame);
  zyr::Status finish(bool& more);
  void dispose();

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  QByteArray m_header;       // IHDR's fields after width and height
  QByteArray m_shared;       // PLTE and tRNS chunks, as stored
  std::uint32_t m_declaredFrames = 0;
  std::uint32_t m_sequence = 0;
  bool m_defaultIsFrame = false;
  Canvas m_canvas;
  int m_frames = 0;
  int m_pendingDispose = 0;
  QRect m_pendingArea;
  int m_durationMs = 0;
  FrameClock m_clock;
};
