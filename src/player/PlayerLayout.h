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

// The size bar's text: "%3d x %3d".
QString PlayerSizeText(int width, int height);
