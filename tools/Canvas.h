#pragma once

#include <QImage>
#include <QRect>
#include <string>

#include "zyr/format/Status.h"

// The picture an animation is composed on, with the operations GIF and APNG
// frames use: clearing a frame's area, saving it to restore later, and
// pasting or blending a frame over it. Colours are not premultiplied.
class Canvas {
 public:
  // Width and height the tool accepts: those a ZYR file can hold.
  static zyr::Status checkSize(int width, int height);
  // A transparent picture; fails (without allocating) beyond checkSize().
  zyr::Status allocate(int width, int height);

  QImage& image() { return m_image; }
  const QImage& image() const { return m_image; }
  QRect rect() const { return m_image.rect(); }

  void clear(const QRect& area);
  // Keeps a copy of `area` for restore(), the "dispose to previous" of both formats.
  zyr::Status save(const QRect& area);
  void restore();

  // Pixels of `frame` (ARGB32) replace those under it, parts outside the canvas cut off.
  void paste(const QImage& frame, QPoint at);
  // `frame` laid over the canvas by its alpha.
  void blend(const QImage& frame, QPoint at);

 private:
  QImage m_image;
  QImage m_saved;
  QPoint m_savedAt;
};
