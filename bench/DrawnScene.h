#pragma once

#include <QImage>

// A landscape panning sideways while the light changes, drawn at the
// canvas's size: every pixel differs from one frame to the next, as in
// video, yet it holds the gradients, flat shapes and edges of drawn
// animation.
void drawScene(QImage& canvas, int frame);
