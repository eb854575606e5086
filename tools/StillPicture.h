#pragma once

#include <QIODevice>
#include <QImage>

#include "tools/FrameSource.h"

// A single PNG or JPEG picture: one frame shown for `delayMs`. Its declared
// size is checked before any pixel is allocated.
class StillPicture : public FrameSource {
 public:
  StillPicture(QIODevice* device, int delayMs) : m_device(device), m_delayMs(delayMs) {}

  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_picture; }
  int durationMs() const override { return m_delayMs; }

 private:
  QIODevice* m_device;
  int m_delayMs;
  bool m_read = false;
  QImage m_picture;
};
