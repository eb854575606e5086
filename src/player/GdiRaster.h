#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <initializer_list>

// A rectangle as the classic drawing interface gives it: right and bottom
// lie just outside the area.
struct GdiRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const GdiRect&, const GdiRect&) = default;
};

// Draws on a QImage with the pixel rules the slider's shapes were made for,
// so every pixel can be checked: a line leaves out its last point; a flood
// fill spreads to the four neighbours up to a boundary colour; a 2 x 2
// rounded box; the two-colour 3D frame. Everything is clipped to the image
// and drawn opaque.
class GdiRaster {
 public:
  explicit GdiRaster(QImage* image);

  void SelectPen(QRgb color) { m_pen = color; }
  void SelectBrush(QRgb color) { m_brush = color; }
  QRgb pen() const { return m_pen; }
  QRgb brush() const { return m_brush; }

  void MoveTo(int x, int y);
  // From the current position to (x, y) in the pen's colour, without (x, y);
  // (x, y) becomes the current position.
  void LineTo(int x, int y);
  // MoveTo the first point, then LineTo each further one.
  void Polyline(std::initializer_list<QPoint> points);

  void SetPixel(int x, int y, QRgb color);
  QRgb GetPixel(int x, int y) const;

  // Fills, with the brush, the area around (x, y) that the boundary colour
  // encloses, spreading left, right, up and down. False, with nothing
  // filled, when (x, y) is outside the image or has the boundary colour.
  bool FloodFill(int x, int y, QRgb boundary);

  // A box with 2 x 2 corners: the border in the pen, the inside in the
  // brush. Corners that small cut no pixel.
  void RoundRect(const GdiRect& rect);
  // Fills the rectangle; an empty or inverted one fills nothing.
  void FillSolidRect(const GdiRect& rect, QRgb color);
  // Top and left edges in one colour, bottom and right in the other; the
  // top-right and bottom-left corner pixels take the second.
  void Draw3dRect(const GdiRect& rect, QRgb topLeft, QRgb bottomRight);

 private:
  bool inside(int x, int y) const;
  // Drawn colours are opaque; a pixel left transparent matches none.
  static bool sameColor(QRgb pixel, QRgb color);

  QImage* m_image;
  QRgb m_pen = qRgb(0, 0, 0);
  QRgb m_brush = qRgb(255, 255, 255);
  QPoint m_position;
};
