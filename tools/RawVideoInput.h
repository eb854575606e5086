#pragma once

#include <QImage>
#include <cstdio>
#include <string>

#include "tools/FrameClock.h"
#include "tools/FrameSource.h"

// Frames of width × height pixels, 4 bytes each in the order red, green,
// blue, alpha, one after another until the input ends (what
// `ffmpeg -f rawvideo -pix_fmt rgba` writes). Only one frame is held at a
// time, so a pipe of any length streams through.
class RawVideoInput : public FrameSource {
 public:
  RawVideoInput(std::FILE* file, int width, int height, double frameMs)
      : m_file(file), m_width(width), m_height(height), m_frameMs(frameMs) {}

  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_picture; }
  int durationMs() const override { return m_durationMs; }

 private:
  std::size_t readRows(std::size_t& expected);

  std::FILE* m_file;
  int m_width, m_height;
  double m_frameMs;
  long long m_frames = 0;
  QImage m_picture;
  int m_durationMs = 0;
  FrameClock m_clock;
};
