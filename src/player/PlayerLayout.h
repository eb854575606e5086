#pragma once

#include <QRect>
#include <QString>

// Where the player view puts its control: centred at 80 % of the client area
// in the animation's aspect ratio, or the plain 80 % box when the animation
// has no size. `fillBackground` tells whether the layout repaints the
// background (it does not for the plain box).
struct PlayerPlacement {
  QRect rect;
  bool fillBackground = false;
};

// Integer arithmetic as the view has always done it: divisions truncate
// toward zero and the multiplication by 8 comes before the division by 10;
// only the two aspect ratios are compared in floating point.
PlayerPlacement PlacePlayer(int animationWidth, int animationHeight, int clientWidth,
                            int clientHeight);

// Where the control goes on a whole screen of cx x cy: at its own size when
// it fits, else as large as fits in the animation's proportions; centred.
// Empty when the animation has no size.
QRect PlaceFullScreenPlayer(int animationWidth, int animationHeight, int screenWidth,
                            int screenHeight);

// The size bar's text: "%3d x %3d".
QString PlayerSizeText(int width, int height);

// The position pane's text, "123 / 600  2.05 s": the frame shown (counted
// from 0, as the zyr tool counts), the frame count and the time the frame
// starts at; empty when nothing is loaded.
QString FramePositionText(int frame, int frameCount, int frameMs);
