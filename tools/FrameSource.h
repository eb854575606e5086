#pragma once

#include <QImage>

#include "zyr/format/Status.h"

// Pictures as they are meant to be seen, one at a time: each advance()
// composes the next frame onto the canvas, so an input of any length needs
// only a canvas or two of memory.
class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // Moves to the next frame. `more` turns false at the end of the input.
  // A failure says what is wrong (the caller adds the input's name).
  virtual zyr::Status advance(bool& more) = 0;
  // The current frame: Format_ARGB32, colours not premultiplied.
  virtual const QImage& picture() const = 0;
  virtual int durationMs() const = 0;
};
