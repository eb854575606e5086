#pragma once

#include <QRect>
#include <QSize>

// Places a control given in dialog units inside a bar whose template is
// `templateUnits` large and which is shown `pixels` large: each edge is
// scaled and rounded on its own, so neighbouring controls keep their gaps.
QRect ScaleDialogRect(const QRect& units, const QSize& templateUnits, const QSize& pixels);
