#include "player/TrackbarGeometry.h"

#include <algorithm>

namespace {

constexpr int kMargin = 2;        // around the travel and the thumb
constexpr int kChannelInset = 2;  // of the channel's ends within the travel
constexpr int kChannelThickness = 4;

// Parts along and across a horizontal slider; a vertical one swaps them.
struct Span {
  int start = 0;
  int end = 0;
};

GdiRect place(Span along, Span across, bool horizontal) {
  return horizontal ? GdiRect{along.start, across.start, along.end, across.end}
                    : GdiRect{across.start, along.start, across.end, along.end};
}

}  // namespace

int TrackbarThumbSpan(int width, int height, bool horizontal) {
  const int length = horizontal ? width : height;
  return std::max(0, length - 2 * kMargin - kThumbLength);
}

TrackbarParts TrackbarLayout(int width, int height, bool horizontal, ThumbShape shape,
                             int thumbOffset) {
  const int length = horizontal ? width : height;
  const int thickness = horizontal ? height : width;
  const Span travel{kMargin, std::max(kMargin, length - kMargin)};
  const Span across{kMargin, std::max(kMargin, thickness - kMargin)};
  const Span thumbAlong{travel.start + thumbOffset, travel.start + thumbOffset + kThumbLength};

  // The point takes half the thumb's length off its body.
  Span body = across;
  const int point = kThumbLength / 2;
  if (shape == ThumbShape::PointDownOrRight) body.end = std::max(body.start, body.end - point);
  if (shape == ThumbShape::PointUpOrLeft) body.start = std::min(body.end, body.start + point);
  const int channelStart = body.start + (body.end - body.start - kChannelThickness) / 2;
  const Span channelAcross{channelStart, channelStart + kChannelThickness};
  const Span channelAlong{travel.start + kChannelInset,
                          std::max(travel.start + kChannelInset, travel.end - kChannelInset)};

  return {place(travel, {0, thickness}, horizontal), place(thumbAlong, across, horizontal),
          place(channelAlong, channelAcross, horizontal)};
}
