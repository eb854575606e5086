#pragma once

#include "player/GdiRaster.h"
#include "player/SliderColors.h"

// The colour slider's thumb and channel, drawn pixel by pixel.

// The thumb's shape, chosen by the slider's style: a rounded box (ticks on
// both sides), a point toward the top or the left (ticks there), or a point
// toward the bottom or the right (the default).
enum class ThumbShape { Box, PointUpOrLeft, PointDownOrRight };

struct ThumbStyle {
  ThumbShape shape = ThumbShape::PointDownOrRight;
  bool enabled = true;   // a disabled slider's thumb has no grips
  QRgb windowFrame = 0;  // the outline
};

// The thumb of a horizontal slider (taller than wide) and of a vertical one.
void DrawThumbHorz(GdiRaster& dc, GdiRect rect, const ThumbStyle& style,
                   const SliderShades& shades);
void DrawThumbVert(GdiRaster& dc, GdiRect rect, const ThumbStyle& style,
                   const SliderShades& shades);

// What the channel shows of the slider's range.
struct ChannelRange {
  int minimum = 0;
  int maximum = 0;
  int selectionStart = 0;  // a selection is drawn only when start < end
  int selectionEnd = 0;
};

struct ChannelColors {
  QRgb fill = 0;       // the window colour; button face while disabled
  QRgb selection = 0;  // the highlight colour
};

// The sunken channel, with its box when it is thick enough, and the
// selection range in it.
void DrawChannel(GdiRaster& dc, GdiRect rect, bool horizontal, const ChannelRange& range,
                 const ChannelColors& colors, const SliderShades& shades);
