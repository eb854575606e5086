/*
 * Pixel operations on an ARGB32 canvas: allocation within zyr::kMaxDimension per side, clearing to
 * transparent, saving and restoring one region, and copying or alpha-blending a frame. Every
 * operation clips to the canvas, and only one saved region is kept, so each save() replaces the
 * last.
 */
#include "tools/Canvas.h"

#include <cstring>

#include "zyr/format/Format.h"

namespace {

// Non-premultiplied "over": the result's alpha is a + b(1 - a), its colour
// the alpha-weighted mean of both.
QRgb over(QRgb top, QRgb under) {
  // Example: a = 128 over b = 255 gives topWeight 32640, underWeight 127 * 255 = 32385, total
  // 65025 and alpha 255, each colour about half of each.
  const unsigned a = qAlpha(top);
  if (a == 255) return top;
  if (a == 0) return under;
  const unsigned b = qAlpha(under);
  // Same result the formula gives, since underWeight would be zero, without dividing.
  if (b == 0) return top;
  const unsigned topWeight = a * 255;
  const unsigned underWeight = (255 - a) * b;
  const unsigned total = topWeight + underWeight;
  auto mix = [&](unsigned t, unsigned u) { return (t * topWeight + u * underWeight) / total; };
  return qRgba(int(mix(qRed(top), qRed(under))), int(mix(qGreen(top), qGreen(under))),
               int(mix(qBlue(top), qBlue(under))), int(total / 255));
}

}  // namespace

zyr::Status Canvas::checkSize(int width, int height) {
  const auto limit = int(zyr::kMaxDimension);
  if (width >= 1 && height >= 1 && width <= limit && height <= limit) return zyr::Status::ok();
  return zyr::Status::fail("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                           " outside 1 x 1 .. " + std::to_string(limit) + " x " + std::to_string(limit));
}

zyr::Status Canvas::allocate(int width, int height) {
  zyr::Status status = checkSize(width, height);
  if (!status) return status;
  m_image = QImage(width, height, QImage::Format_ARGB32);
  if (m_image.isNull()) return zyr::Status::fail("out of memory for a picture of " + std::to_string(width) + " x " +
                                                 std::to_string(height));
  m_image.fill(Qt::transparent);
  return zyr::Status::ok();
}

void Canvas::clear(const QRect& area) {
  // Clipping keeps scanLine() in bounds; an area wholly outside gives an empty rectangle whose
  // loop runs zero times.
  const QRect r = area.intersected(rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memset(m_image.scanLine(y) + std::size_t(r.left()) * 4, 0, std::size_t(r.width()) * 4);
}

zyr::Status Canvas::save(const QRect& area) {
  const QRect r = area.intersected(rect());
  m_savedAt = r.topLeft();
  // An area wholly outside leaves m_saved null, so restore() then changes nothing.
  m_saved = r.isEmpty() ? QImage() : m_image.copy(r);
  if (!r.isEmpty() && m_saved.isNull()) return zyr::Status::fail("out of memory");
  return zyr::Status::ok();
}

void Canvas::restore() {
  if (!m_saved.isNull()) paste(m_saved, m_savedAt);
}

void Canvas::paste(const QImage& frame, QPoint at) {
  // Source offsets subtract `at`, so a frame reaching past the left or top edge copies only its
  // inner columns and rows; memcpy needs both images at 4 bytes per pixel.
  const QRect r = QRect(at, frame.size()).intersected(rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    std::memcpy(m_image.scanLine(y) + std::size_t(r.left()) * 4,
                frame.constScanLine(y - at.y()) + std::size_t(r.left() - at.x()) * 4, std::size_t(r.width()) * 4);
}

void Canvas::blend(const QImage& frame, QPoint at) {
  // Same clipping and offsets as paste(), mixing each pixel with over() instead of copying it.
  const QRect r = QRect(at, frame.size()).intersected(rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* to = reinterpret_cast<QRgb*>(m_image.scanLine(y)) + r.left();
    const auto* from = reinterpret_cast<const QRgb*>(frame.constScanLine(y - at.y())) + (r.left() - at.x());
    for (int x = 0; x < r.width(); ++x) to[x] = over(from[x], to[x]);
  }
}
