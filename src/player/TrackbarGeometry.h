#pragma once

#include "player/SliderDrawing.h"

// Where a colour slider's parts lie in a control of width x height. The
// thumb (11 pixels along the slider, the control's thickness less 2 pixels
// on each side across it) moves along `travel`; the 4-pixel channel runs
// inside the travel, across the middle of the thumb's body (the part
// without its point).
struct TrackbarParts {
  GdiRect travel;
  GdiRect thumb;
  GdiRect channel;
};

constexpr int kThumbLength = 11;

// The distance the thumb can move: the travel's length less the thumb's.
int TrackbarThumbSpan(int width, int height, bool horizontal);

// The parts with the thumb `thumbOffset` pixels from the start of its travel.
TrackbarParts TrackbarLayout(int width, int height, bool horizontal, ThumbShape shape,
                             int thumbOffset);
