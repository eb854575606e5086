#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

// One picture of an input with the time it is shown.
struct InputFrame {
  QImage image;  // Format_ARGB32: blue, green, red, alpha bytes in memory
  int durationMs = 0;
};

// Reads the pictures `zyr encode` takes: every frame of an animated GIF, or
// single PNG/JPEG pictures. Frames of an animation keep their own delays; a
// delay of 0 and single pictures take `stillDelayMs`.
class ImageInput {
 public:
  explicit ImageInput(int stillDelayMs) : m_stillDelayMs(stillDelayMs) {}

  // Appends the frames of `path`; false with `error` set when it cannot be
  // read or its size differs from the frames before it.
  bool append(const QString& path, QString& error);
  const std::vector<InputFrame>& frames() const { return m_frames; }

 private:
  int m_stillDelayMs;
  std::vector<InputFrame> m_frames;
};
