/*
 * Paints one frame of the scene onto the caller's image. A vertical sky gradient's hues and
 * brightness move with the frame number, a bright disc drifts right and up, and four layers of
 * sine-shaped hills are drawn back to front.
 */
#include "DrawnScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

void drawScene(QImage& canvas, int frame) {
  const int width = canvas.width(), height = canvas.height();
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  const int light = 120 + frame * 3;
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor::fromHsv((200 + frame) % 360, 160, light));
  sky.setColorAt(1, QColor::fromHsv((20 + frame * 2) % 360, 120, std::min(255, light + 60)));
  p.fillRect(canvas.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 230, 180));
  p.drawEllipse(QPointF(300 + frame * 11, 260 - frame * 2), 90, 90);
  for (int layer = 0; layer < 4; ++layer) {
    QPainterPath hills;
    hills.moveTo(0, height);
    // Layer 0 shifts its hills 4 pixels a frame and layer 3 shifts them 19, so nearer layers pan
    // faster.
    const double shift = frame * (4 + layer * 5);
    for (int x = 0; x <= width; x += 8)
      hills.lineTo(x, height * (0.45 + 0.13 * layer) + 70 * std::sin((x + shift) * 0.004 * (layer + 1) + layer));
    hills.lineTo(width, height);
    p.setBrush(QColor::fromHsv((100 + layer * 25 + frame) % 360, 120, std::max(30, light - 30 * layer)));
    p.drawPath(hills);
  }
}
