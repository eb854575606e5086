/*
 * Makes the sample ZYR animations. Each sample draws frames through a painter callback that
 * writeFrames feeds into a Writer on a FileSink. The canvas is passed along from frame to frame,
 * so a painter may repaint only what changed. samples() lists the names and sizes, make() picks
 * the painter by name, and makeAll writes every sample into one folder, the first on its own
 * thread.
 */
#include "tools/SampleMaker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <functional>
#include <thread>

#include "zyr/format/FileSink.h"
#include "zyr/format/Writer.h"

namespace {

// Durations that keep an average rate of `fps` in whole milliseconds
// (60 frames/s: 17, 17, 16, ...).
int frameDuration(int fps, int frame) {
  // Rounds each frame's end time and takes the difference: at 60 frames/s 17 - 0, then 33 - 17,
  // then 50 - 33 give 17, 16, 17, and the sum stays within half a millisecond of the exact total.
  return int(std::lround(1000.0 * (frame + 1) / fps) - std::lround(1000.0 * frame / fps));
}

using Painter = std::function<void(QImage& canvas, int frame)>;

// Each step runs only if all before it succeeded. The sink is committed last, after the writer has
// finished. The canvas is a copy that keeps each frame's pixels for the next paint.
zyr::Status writeFrames(const QString& path, QImage canvas, int frames, int fps, const Painter& paint) {
  zyr::FileSink sink;
  zyr::Status status = sink.open(QFile::encodeName(path).toStdString());
  zyr::WriterOptions options;
  zyr::Writer writer(sink, options);
  if (status) status = writer.begin(std::uint32_t(canvas.width()), std::uint32_t(canvas.height()));
  for (int i = 0; status && i < frames; ++i) {
    paint(canvas, i);
    status = writer.addFrame(canvas.constBits(), std::size_t(canvas.bytesPerLine()),
                             std::uint32_t(frameDuration(fps, i)));
  }
  if (status) status = writer.finish();
  if (status) status = sink.commit();
  return status;
}

QImage blankCanvas(int w, int h) {
  QImage canvas(w, h, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  return canvas;
}

// A night-blue backdrop with a faint grid, drawn once.
QImage backdrop(int w, int h) {
  QImage image = blankCanvas(w, h);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(12, 20, 48));
  sky.setColorAt(1, QColor(40, 16, 64));
  p.fillRect(image.rect(), sky);
  p.setPen(QColor(255, 255, 255, 24));
  // A grid line every 64 pixels, white at alpha 24.
  for (int x = 0; x < w; x += 64) p.drawLine(x, 0, x, h);
  for (int y = 0; y < h; y += 64) p.drawLine(0, y, w, y);
  return image;
}

void drawBall(QPainter& p, QPointF centre, qreal radius, QColor colour) {
  QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
  shade.setColorAt(0, colour.lighter(170));
  shade.setColorAt(1, colour.darker(160));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawEllipse(centre, radius, radius);
}

// Balls on Lissajous paths over a fixed backdrop: only the balls' old and
// new places are repainted, so frames store small rectangles.
zyr::Status makeOrbits(const QString& path, int w, int h, int fps, int seconds, int balls) {
  const QImage back = backdrop(w, h);
  const qreal radius = h / 18.0;
  std::vector<QRect> previous(static_cast<std::size_t>(balls));
  auto paint = [&](QImage& canvas, int frame) {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // The balls' previous rectangles are restored from the backdrop before the new balls are
    // drawn.
    for (const QRect& r : previous) p.drawImage(r.topLeft(), back, r);
    const qreal t = qreal(frame) / fps;
    for (int b = 0; b < balls; ++b) {
      // The ball stays 1.5 radii inside the edges: at 1920 x 1080 the radius is 60 and the
      // vertical swing is 540 - 90 = 450.
      const QPointF centre(w / 2.0 + (w / 2.0 - radius * 1.5) * qSin(t * (0.9 + 0.23 * b) + b),
                           h / 2.0 + (h / 2.0 - radius * 1.5) * qSin(t * (1.3 + 0.17 * b) + 2 * b));
      drawBall(p, centre, radius, QColor::fromHsv((b * 67) % 360, 200, 230));
      // Grown 2 pixels beyond the ball for antialiasing and clipped to the canvas, so the next
      // restore never reads outside the backdrop.
      previous[std::size_t(b)] = QRectF(centre - QPointF(radius + 2, radius + 2), QSizeF(2 * radius + 4, 2 * radius + 4))
                                     .toAlignedRect()
                                     .intersected(canvas.rect());
    }
    // A progress line along the bottom edge.
    p.fillRect(QRect(0, h - 6, w * (frame + 1) / (fps * seconds), 6), QColor(255, 200, 40));
  };
  // 300 frames. The progress line is never restored from the backdrop, so it only grows: 6 pixels
  // in frame 0 at 1920 wide, the full width in the last frame.
  return writeFrames(path, back, fps * seconds, fps, paint);
}

zyr::Status makeBouncingBall(const QString& path, int w, int h) {
  const QImage back = backdrop(w, h);
  const int fps = 30;
  const qreal radius = 22;
  auto paint = [&](QImage& canvas, int frame) {
    // The whole canvas is replaced by a fresh backdrop, so every frame repaints everything.
    canvas = back.copy();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = qreal(frame) / fps;
    // x moves 90 px/s over a cycle of 2 * (w - 2 * radius) and is reflected past w - radius. At w
    // = 320 the last frame gives x = 379, shown at 596 - 379 = 217.
    const qreal x = radius + std::fmod(t * 90, 2 * (w - 2 * radius));
    const qreal bounce = std::fabs(qSin(t * M_PI * 1.25));
    drawBall(p, QPointF(x > w - radius ? 2 * (w - radius) - x : x, h - radius - 4 - bounce * (h * 0.6)), radius,
             QColor(230, 60, 50));
  };
  return writeFrames(path, back, fps * 4, fps, paint);
}

// Vertical colour bars sliding sideways: every frame changes entirely.
zyr::Status makeColourBars(const QString& path, int w, int h) {
  static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
  const int fps = 25;
  auto paint = [&](QImage& canvas, int frame) {
    QPainter p(&canvas);
    // One extra pixel makes 7 bars cover the width: 480 / 7 = 68, and 7 * 69 = 483.
    const int barWidth = w / 7 + 1;
    const int shift = frame * 6;
    for (int x = -(shift % barWidth); x < w; x += barWidth)
      p.fillRect(QRect(x, 0, barWidth, h * 3 / 4), bars[(x + shift) / barWidth % 7]);
    QLinearGradient ramp(0, 0, w, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, h * 3 / 4, w, h - h * 3 / 4), ramp);
  };
  return writeFrames(path, blankCanvas(w, h), fps * 3, fps, paint);
}

// A plasma computed per pixel: every frame changes everywhere.
zyr::Status makePlasma(const QString& path, int w, int h) {
  const int fps = 20;
  auto paint = [&](QImage& canvas, int frame) {
    const double t = frame * 0.15;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const double v = std::sin(x * 0.06 + t) + std::sin(y * 0.05 - t) + std::sin((x + y) * 0.04 + t * 0.7) +
                         std::sin(std::hypot(x - w / 2.0, y - h / 2.0) * 0.08 - t * 1.3);
        // The four sines give v from -4 to 4, so (v + 4) * 45 spans 0 to 360; % 360 turns 360 into
        // 0.
        const int hue = int((v + 4) * 45) % 360;
        row[x] = QColor::fromHsv(hue, 220, 240).rgb();
      }
    }
  };
  return writeFrames(path, blankCanvas(w, h), fps * 3, fps, paint);
}

zyr::Status makeClock(const QString& path, int w, int h) {
  const int fps = 10;
  auto paint = [&](QImage& canvas, int frame) {
    canvas.fill(QColor(245, 240, 228));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(w / 2.0, h / 2.0);
    const qreal r = std::min(w, h) * 0.42;
    p.setPen(QPen(QColor(60, 50, 40), 4));
    p.drawEllipse(QPointF(0, 0), r, r);
    for (int i = 0; i < 12; ++i) {
      p.save();
      p.rotate(i * 30);
      p.drawLine(QPointF(0, -r * 0.85), QPointF(0, -r * 0.95));
      p.restore();
    }
    const qreal seconds = frame * 0.1 * 6;  // a playful clock: one turn in ten seconds
    auto hand = [&](qreal angle, qreal length, qreal width, QColor colour) {
      p.save();
      p.rotate(angle);
      p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0, r * 0.1), QPointF(0, -length));
      p.restore();
    };
    // Angles are degrees, clockwise from twelve: at frame 10 the hands stand at 3, 36 and 216
    // degrees.
    hand(seconds * 0.5, r * 0.5, 8, QColor(40, 40, 40));
    hand(seconds * 6, r * 0.75, 5, QColor(40, 40, 40));
    hand(seconds * 36, r * 0.85, 2, QColor(200, 30, 30));
  };
  return writeFrames(path, blankCanvas(w, h), fps * 6, fps, paint);
}

zyr::Status makeStill(const QString& path, int w, int h) {
  QImage canvas = blankCanvas(w, h);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(250, 200, 150));
  sky.setColorAt(1, QColor(120, 60, 120));
  p.fillRect(canvas.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 200));
  p.drawEllipse(QPointF(w * 0.7, h * 0.35), h * 0.12, h * 0.12);
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath hills;
    hills.moveTo(0, h);
    for (int x = 0; x <= w; x += 10)
      hills.lineTo(x, h * (0.55 + 0.12 * layer) + h * 0.06 * std::sin(x * 0.01 * (layer + 1) + layer));
    hills.lineTo(w, h);
    p.setBrush(QColor(60 - layer * 15, 40 + layer * 10, 80 - layer * 20));
    p.drawPath(hills);
  }
  // The painter is ended so the picture is complete before writeFrames copies it.
  p.end();
  // One frame at 1 frame/s lasts frameDuration(1, 0) = 1000 ms.
  return writeFrames(path, canvas, 1, 1, [](QImage&, int) {});
}

}  // namespace

const std::vector<SampleMaker::Sample>& SampleMaker::samples() {
  // Built once, on the first call. Names are UTF-8 and also serve as file names.
  static const std::vector<Sample> all = {
      {"hd-orbits-1080p60", "1920 x 1080, 60 frames/s, 5 s: balls on orbits", 1920, 1080},
      {"bouncing-ball", "320 x 240, 30 frames/s, 4 s: a bouncing ball", 320, 240},
      {"plasma", "256 x 192, 20 frames/s, 3 s: every pixel changes in every frame", 256, 192},
      {"カラーバー", "480 x 270, 25 frames/s, 3 s: sliding colour bars", 480, 270},
      {"時計", "300 x 300, 10 frames/s, 6 s: a clock", 300, 300},
      {"静止画", "800 x 600, a single frame: a still landscape", 800, 600},
  };
  return all;
}

const SampleMaker::Sample* SampleMaker::find(const QString& name) {
  for (const Sample& s : samples())
    if (name == QString::fromUtf8(s.name)) return &s;
  return nullptr;
}

zyr::Status SampleMaker::make(const Sample& s, const QString& path) {
  const QString name = QString::fromUtf8(s.name);
  if (name == QLatin1String("hd-orbits-1080p60")) return makeOrbits(path, s.width, s.height, 60, 5, 4);
  if (name == QLatin1String("bouncing-ball")) return makeBouncingBall(path, s.width, s.height);
  if (name == QLatin1String("plasma")) return makePlasma(path, s.width, s.height);
  if (name == QStringLiteral("カラーバー")) return makeColourBars(path, s.width, s.height);
  if (name == QStringLiteral("時計")) return makeClock(path, s.width, s.height);
  // Any name not matched above gets the still landscape.
  return makeStill(path, s.width, s.height);
}

zyr::Status SampleMaker::makeAll(const QString& folder) {
  if (!QDir().mkpath(folder)) return zyr::Status::fail("cannot create folder " + folder.toStdString());
  // The large sample on a thread of its own, the small ones beside it.
  const std::vector<Sample>& all = samples();
  auto pathOf = [&](const Sample& s) { return QDir(folder).filePath(QString::fromUtf8(s.name) + ".zyr"); };
  zyr::Status first;
  // The thread writes `first` and reads `all` and `folder` by reference, so it must be joined
  // before they go.
  std::thread big([&] { first = make(all.front(), pathOf(all.front())); });
  zyr::Status rest;
  // Stops at the first small sample that fails.
  for (std::size_t i = 1; i < all.size() && rest; ++i) rest = make(all[i], pathOf(all[i]));
  big.join();
  // A failure of the large sample is reported first; otherwise the small samples' result.
  return first ? rest : first;
}
