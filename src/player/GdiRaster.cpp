/*
 * Draws pixel-exact shapes on a QImage that the caller owns. Every write goes through SetPixel,
 * which clips to the image and sets the alpha bits; every read goes through GetPixel, which gives
 * 0 outside the image. LineTo steps with Bresenham from the stored position, and Polyline chains
 * those lines. FloodFill works from an explicit stack, and the rectangle helpers reduce to
 * FillSolidRect and SetPixel. Pen, brush and position persist between calls, so callers select
 * colours before drawing.
 */
#include "player/GdiRaster.h"

#include <cstdlib>
#include <vector>

GdiRaster::GdiRaster(QImage* image) : m_image(image) {}

bool GdiRaster::inside(int x, int y) const {
  return x >= 0 && y >= 0 && x < m_image->width() && y < m_image->height();
}

// ~RGB_MASK is the alpha byte, so a colour matches only an opaque pixel with the same red, green
// and blue.
bool GdiRaster::sameColor(QRgb pixel, QRgb color) { return pixel == (color | ~RGB_MASK); }

void GdiRaster::MoveTo(int x, int y) { m_position = QPoint(x, y); }

void GdiRaster::LineTo(int x, int y) {
  // Bresenham from the current position; the end point is not drawn.
  int px = m_position.x();
  int py = m_position.y();
  const int dx = std::abs(x - px);
  const int dy = -std::abs(y - py);
  const int sx = px < x ? 1 : -1;
  const int sy = py < y ? 1 : -1;
  // The error term weighs both axes, so a step may move x, y or both: from (0,0) to (3,1) it draws
  // (0,0), (1,0) and (2,1), and the loop stops on (3,1).
  int error = dx + dy;
  while (px != x || py != y) {
    SetPixel(px, py, m_pen);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      px += sx;
    }
    if (twice <= dx) {
      error += dx;
      py += sy;
    }
  }
  m_position = QPoint(x, y);
}

void GdiRaster::Polyline(std::initializer_list<QPoint> points) {
  bool first = true;
  for (const QPoint& point : points) {
    if (first) {
      MoveTo(point.x(), point.y());
      first = false;
    } else {
      LineTo(point.x(), point.y());
    }
  }
}

void GdiRaster::SetPixel(int x, int y, QRgb color) {
  if (inside(x, y)) m_image->setPixel(x, y, color | ~RGB_MASK);
}

QRgb GdiRaster::GetPixel(int x, int y) const { return inside(x, y) ? m_image->pixel(x, y) : 0; }

bool GdiRaster::FloodFill(int x, int y, QRgb boundary) {
  if (!inside(x, y) || sameColor(GetPixel(x, y), boundary)) return false;
  const int width = m_image->width();
  // The visited map keeps the stack from pushing filled pixels again: a brush that differs from
  // the boundary never stops the spread, so without the map the fill would not end.
  std::vector<bool> seen(std::size_t(width) * std::size_t(m_image->height()), false);
  std::vector<QPoint> pending{QPoint(x, y)};
  while (!pending.empty()) {
    const QPoint point = pending.back();
    pending.pop_back();
    // Neighbours of edge pixels are pushed unchecked and dropped here.
    if (!inside(point.x(), point.y())) continue;
    const std::size_t index = std::size_t(point.y()) * std::size_t(width) + std::size_t(point.x());
    if (seen[index] || sameColor(GetPixel(point.x(), point.y()), boundary)) continue;
    seen[index] = true;
    SetPixel(point.x(), point.y(), m_brush);
    pending.push_back(point + QPoint(1, 0));
    pending.push_back(point - QPoint(1, 0));
    pending.push_back(point + QPoint(0, 1));
    pending.push_back(point - QPoint(0, 1));
  }
  return true;
}

void GdiRaster::RoundRect(const GdiRect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // The inside lies one pixel in from every edge, and the border loops run to right - 1 and bottom
  // - 1, because right and bottom lie outside the box.
  FillSolidRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, m_brush);
  const int right = rect.right - 1;
  const int bottom = rect.bottom - 1;
  for (int x = rect.left; x <= right; ++x) {
    SetPixel(x, rect.top, m_pen);
    SetPixel(x, bottom, m_pen);
  }
  for (int y = rect.top; y <= bottom; ++y) {
    SetPixel(rect.left, y, m_pen);
    SetPixel(right, y, m_pen);
  }
}

void GdiRaster::FillSolidRect(const GdiRect& rect, QRgb color) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) SetPixel(x, y, color);
  }
}

void GdiRaster::Draw3dRect(const GdiRect& rect, QRgb topLeft, QRgb bottomRight) {
  const int x = rect.left;
  const int y = rect.top;
  const int cx = rect.width();
  const int cy = rect.height();
  // The top row stops one short of the right edge and the left column one short of the bottom; the
  // two later fills take those corner pixels in the second colour.
  FillSolidRect({x, y, x + cx - 1, y + 1}, topLeft);
  FillSolidRect({x, y, x + 1, y + cy - 1}, topLeft);
  FillSolidRect({x + cx - 1, y, x + cx, y + cy}, bottomRight);
  FillSolidRect({x, y + cy - 1, x + cx, y + cy}, bottomRight);
}
