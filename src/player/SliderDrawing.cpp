/*
 * Draws the colour slider's thumb and channel through GdiRaster, at fixed pixel offsets from the
 * given rectangle. Each thumb shape is outlined in the frame colour, flood-filled with the base
 * shade, and then given light and dark bevel lines. The shape function then shrinks the rectangle
 * to the body, so that drawGrips places its lines inside it. The channel gets a box, sunken edge
 * lines and the selection. Both the thumb and the channel restore the pen and brush they found.
 */
#include "player/SliderDrawing.h"

namespace {

// The outline in the frame colour, filled from inside with the base colour.
void outlineAndFill(GdiRaster& dc, std::initializer_list<QPoint> outline, QPoint seed, QRgb frame) {
  dc.SelectPen(frame);
  dc.Polyline(outline);
  // The fill spreads until it meets frame-coloured pixels, so the outline has to be closed around
  // the seed; a seed that lands on the outline fills nothing.
  dc.FloodFill(seed.x(), seed.y(), frame);
}

void drawBox(GdiRaster& dc, GdiRect& r, QRgb frame, const SliderShades& shades) {
  dc.SelectPen(frame);
  dc.RoundRect(r);
  // Shrinking r by one puts the bevel just inside the border; r is the caller's copy in drawThumb,
  // so the grips are placed within this inner box.
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  dc.Draw3dRect(r, shades.light1, shades.dark1);
  // The corner pixels override the bevel: top-left the lightest, bottom-right the darkest, the
  // other two the base shade.
  dc.SetPixel(r.left, r.top, shades.light2);
  dc.SetPixel(r.right - 1, r.top, shades.base);
  dc.SetPixel(r.right - 1, r.bottom - 1, shades.dark2);
  dc.SetPixel(r.left, r.bottom - 1, shades.base);
}

void drawPointUp(GdiRaster& dc, GdiRect& r, int h, QRgb frame, const SliderShades& shades) {
  // The point's diagonals run from row T + h - 1 at the sides up to row T; with an 11-pixel-wide
  // thumb h is 5 and the flat tip covers columns L + 4 to L + 6.
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  outlineAndFill(dc,
                 {{L, T + h - 1},
                  {L, B - 2},
                  {L + 1, B - 1},
                  {R - 2, B - 1},
                  {R - 1, B - 2},
                  {R - 1, T + h - 1},
                  {R - h, T},
                  {L + h - 1, T},
                  {L, T + h - 1}},
                 {L + h, T + h}, frame);
  // Thumbs 5 pixels wide or less get only the outline and fill, with no bevel lines.
  if (r.width() > 5) {
    dc.SelectPen(shades.light1);
    dc.Polyline({{L + 1, T + h}, {L + 1, B - 2}});
    dc.Polyline({{R - h, T + 1}, {R - h - 2, T + 1}});
    dc.SelectPen(shades.light2);
    dc.Polyline({{L + 1, T + h - 1}, {L + h, T}});
    dc.SelectPen(shades.dark1);
    dc.Polyline({{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + h - 1}, {R - h, T + 1}});
  }
  // Each shape leaves r as the box for the grips, inset in its own way from the outline.
  r = {L + 1, T + 2, R - 1, B};
}

void drawPointDown(GdiRaster& dc, GdiRect& r, int h, QRgb frame, const SliderShades& shades) {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  outlineAndFill(dc,
                 {{L, T + 1},
                  {L, B - h},
                  {L + h - 1, B - 1},
                  {R - h, B - 1},
                  {R - 1, B - h},
                  {R - 1, T + 1},
                  {R - 2, T},
                  {L, T}},
                 {L + h, T + h}, frame);
  if (r.width() > 5) {
    // The top-left inner pixel takes the lightest shade, as the box's corner does.
    dc.SetPixel(L + 1, T + 1, shades.light2);
    dc.SelectPen(shades.light1);
    dc.Polyline({{L + 1, T + 2}, {L + 1, B - h + 1}});
    dc.Polyline({{L + 2, T + 1}, {R - 2, T + 1}});
    dc.SelectPen(shades.dark1);
    dc.Polyline({{L + 2, B - h + 1}, {L + h - 1, B - 2}, {R - h, B - 2}});
    dc.Polyline({{R - 2, B - h - 1}, {R - 2, T + 1}});
    dc.SelectPen(shades.dark2);
    dc.Polyline({{R - h, B - 2}, {R - 1, B - h - 1}});
  }
  r = {L + 1, T, R - 1, B - 2};
}

void drawPointLeft(GdiRaster& dc, GdiRect& r, int h, QRgb frame, const SliderShades& shades) {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  outlineAndFill(dc,
                 {{L + h - 1, T},
                  {L, T + h - 1},
                  {L, B - h},
                  {L + h - 1, B - 1},
                  {R - 2, B - 1},
                  {R - 1, B - 2},
                  {R - 1, T + 1},
                  {R - 2, T},
                  {L + h - 2, T}},
                 {L + h, T + h}, frame);
  dc.SelectPen(shades.light2);
  dc.Polyline({{L + 1, T + h - 1}, {L + h, T}});
  dc.SelectPen(shades.light1);
  // Because a line leaves out its end point, this short line covers only rows T + h + 1 and T + h.
  dc.Polyline({{L + 1, T + h + 1}, {L + 1, T + h - 1}});
  dc.Polyline({{L + h, T + 1}, {R - 2, T + 1}});
  dc.SelectPen(shades.dark1);
  dc.Polyline({{L + 2, B - h + 1}, {L + h - 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}});
  r = {L + 2, T + 1, R, B};
}

void drawPointRight(GdiRaster& dc, GdiRect& r, int h, QRgb frame, const SliderShades& shades) {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  outlineAndFill(dc,
                 {{L, T + 1},
                  {L, B - 2},
                  {L + 1, B - 1},
                  {R - h, B - 1},
                  {R - 1, B - h},
                  {R - 1, T + h - 1},
                  {R - h, T},
                  {L, T}},
                 {L + h, T + h}, frame);
  dc.SelectPen(shades.light1);
  dc.Polyline({{L + 1, B - 2}, {L + 1, T + 1}, {R - h + 1, T + 1}});
  dc.SetPixel(L + 1, T + 1, shades.light2);
  dc.SelectPen(shades.dark1);
  dc.Polyline({{L + 2, B - 2}, {R - h, B - 2}});
  dc.Polyline({{R - 2, T + h}, {R - 2, T + h - 1}, {R - h, T + 1}});
  dc.SelectPen(shades.dark2);
  dc.Polyline({{R - h, B - 2}, {R - 1, B - h - 1}});
  // For vertical thumbs the grips count from r.top, so the insets here decide where the first grip
  // line falls.
  r = {L, T + 1, R - 1, B};
}

// Grip lines across the thumb, counted along it from its first edge: light
// lines at 1 and 3 (and 5 and 7 on wide thumbs), each with a light dot
// before it, dark lines at 2 and 4 (and 6).
void drawGrips(GdiRaster& dc, const GdiRect& r, bool wide, bool horizontal,
               const SliderShades& shades) {
  // first is the edge the grips are counted from; from and to bound each line across the thumb. A
  // horizontal thumb with top 2 and bottom 20 gets light lines on rows 7 to 14, dark lines on rows
  // 7 to 15, and dots on row 6.
  const int first = horizontal ? r.left : r.top;
  const int from = horizontal ? r.top : r.left;
  const int to = horizontal ? r.bottom : r.right;
  auto point = [horizontal](int along, int across) {
    return horizontal ? QPoint(along, across) : QPoint(across, along);
  };
  auto line = [&](int along, int start, int end) {
    dc.Polyline({point(along, start), point(along, end)});
  };
  // Wide thumbs, more than 9 pixels along, get four light and three dark lines; the others get two
  // of each.
  const int lastLight = wide ? 7 : 3;
  const int lastDark = wide ? 6 : 4;
  dc.SelectPen(shades.light1);
  for (int i = 1; i <= lastLight; i += 2) line(first + i, from + 5, to - 5);
  dc.SelectPen(shades.dark2);
  for (int i = 2; i <= lastDark; i += 2) line(first + i, from + 5, to - 4);
  for (int i = 1; i <= lastLight; i += 2) {
    const QPoint dot = point(first + i, from + 4);
    dc.SetPixel(dot.x(), dot.y(), shades.light2);
  }
}

// The thumb of either orientation: its shape, then the grips across it.
void drawThumb(GdiRaster& dc, GdiRect rect, const ThumbStyle& style, const SliderShades& shades,
               bool horizontal) {
  // The size is taken along the slider, and its half h sets how deep the point is.
  const int size = horizontal ? rect.width() : rect.height();
  const int h = size / 2;
  const QRgb frame = style.windowFrame;
  // The shape functions select their own pens and the brush is set here, so both are restored
  // after drawing.
  const QRgb oldPen = dc.pen();
  const QRgb oldBrush = dc.brush();
  dc.SelectBrush(shades.base);
  switch (style.shape) {
    case ThumbShape::Box:
      drawBox(dc, rect, frame, shades);
      break;
    case ThumbShape::PointUpOrLeft:
      horizontal ? drawPointUp(dc, rect, h, frame, shades)
                 : drawPointLeft(dc, rect, h, frame, shades);
      break;
    case ThumbShape::PointDownOrRight:
      horizontal ? drawPointDown(dc, rect, h, frame, shades)
                 : drawPointRight(dc, rect, h, frame, shades);
      break;
  }
  // The grips use rect as the shape function left it.
  if (style.enabled && size > 5) drawGrips(dc, rect, size > 9, horizontal, shades);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

}  // namespace

void DrawThumbHorz(GdiRaster& dc, GdiRect rect, const ThumbStyle& style,
                   const SliderShades& shades) {
  drawThumb(dc, rect, style, shades, true);
}

void DrawThumbVert(GdiRaster& dc, GdiRect rect, const ThumbStyle& style,
                   const SliderShades& shades) {
  drawThumb(dc, rect, style, shades, false);
}

void DrawChannel(GdiRaster& dc, GdiRect rect, bool horizontal, const ChannelRange& range,
                 const ChannelColors& colors, const SliderShades& shades) {
  // given keeps the caller's rectangle, because the selection is placed relative to it and not to
  // the inset box.
  const GdiRect given = rect;
  GdiRect& r = rect;
  // A range other than 0..0 pulls top and bottom in by one; a horizontal channel then gives back
  // the bottom pixel. E.g. (0,0,100,6) becomes (1,1,99,6).
  if (range.minimum != 0 || range.maximum != 0) {
    r.top += 1;
    r.bottom -= 1;
  }
  if (horizontal) {
    r.left += 1;
    r.right -= 1;
    r.bottom += 1;
  } else {
    r.top += 1;
    r.bottom -= 1;
  }
  const QRgb oldPen = dc.pen();
  const QRgb oldBrush = dc.brush();
  dc.SelectPen(shades.channelFrame);
  dc.SelectBrush(colors.fill);
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  // The box needs more than 3 pixels across; the edge lines below are drawn either way, just
  // outside r.
  if ((horizontal ? B - T : R - L) > 3) dc.RoundRect(r);
  dc.SelectPen(shades.channelShade);
  // The shade line goes up the left side and along the top, one pixel outside r, with a cut
  // top-left corner; the light line goes along the bottom and up the right, which makes the
  // channel look sunken.
  dc.Polyline({{L - 1, B - 2}, {L - 1, T + 1}, {L + 1, T - 1}, {R - 1, T - 1}});
  dc.SelectPen(shades.channelLight);
  dc.Polyline(
      {{L, B - 1}, {L + 1, B}, {R - 1, B}, {R - 1, B - 1}, {R, B - 1}, {R, T + 1}, {R - 2, T - 1}});

  // An empty range has no place for a selection.
  const int span = range.maximum - range.minimum;
  if (range.selectionStart < range.selectionEnd && span != 0) {
    const int length = horizontal ? given.width() : given.height();
    // Selection ends map linearly onto the given length and are truncated: range 0..100, selection
    // 25..75 and length 200 give p1 50 and p2 150, so a horizontal fill spans given.left + 52 to
    // given.left + 148.
    const int p1 = int(double(range.selectionStart - range.minimum) * length / span);
    const int p2 = int(double(range.selectionEnd - range.minimum) * length / span);
    const GdiRect selection =
        horizontal
            ? GdiRect{given.left + p1 + 2, given.top + 2, given.left + p2 - 2, given.bottom - 1}
            : GdiRect{given.left + 1, given.top + p1 + 2, given.right - 1, given.top + p2 - 2};
    dc.FillSolidRect(selection, colors.selection);
  }
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}
