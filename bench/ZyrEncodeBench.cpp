// `zyr encode` of a 100-frame 640 × 480 animated GIF: the time it takes and
// the size of the ZYR file against the GIF's. The GIF is drawn here and
// written by ImageMagick's convert (as GIFs out there are: 256 colours,
// dithered, frames cut down to what changed).
//   zyr_encode_bench
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QtMath>
#include <algorithm>
#include <cstdio>

#include "BenchReport.h"
#include "RunProgram.h"

namespace {

// A sky gradient with three shaded balls on sine paths, their hues 0, 110 and 220. Each centre
// stays within 320±250 by 240±180, so with radius 40 a ball spans at most x 30 to 610 and y 20 to
// 460, inside 640 × 480.
QImage frame(int f) {
  QImage image(640, 480, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 480);
  sky.setColorAt(0, QColor(30, 60, 140));
  sky.setColorAt(1, QColor(240, 170, 90));
  p.fillRect(image.rect(), sky);
  for (int b = 0; b < 3; ++b) {
    const QPointF centre(320 + 250 * qSin(f * 0.07 + b * 2), 240 + 180 * qSin(f * 0.05 + b));
    QRadialGradient shade(centre - QPointF(10, 10), 50);
    shade.setColorAt(0, QColor::fromHsv(b * 110, 80, 255));
    shade.setColorAt(1, QColor::fromHsv(b * 110, 255, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, 40, 40);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString zyr = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/zyr"));
  QTemporaryDir dir;
  QStringList pictures;
  for (int f = 0; f < 100; ++f) {
    // Zero-padded names f000 to f099 sort in frame order.
    pictures << dir.filePath(QStringLiteral("f%1.png").arg(f, 3, 10, QLatin1Char('0')));
    frame(f).save(pictures.back());
  }
  const QString gif = dir.filePath(QStringLiteral("anim.gif"));
  const QString out = dir.filePath(QStringLiteral("anim.zyr"));
  // ImageMagick's -delay counts hundredths of a second, so 4 gives 40 ms a frame. -layers Optimize
  // cuts frames down to what changed.
  if (!runProgram(QStringLiteral("convert"), QStringList{"-delay", "4", "-loop", "0"} + pictures +
                                          QStringList{"-layers", "Optimize", gif})) {
    std::fprintf(stderr, "convert (ImageMagick) failed\n");
    return 1;
  }
  // The best of three runs of the whole command.
  qint64 best = -1;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    if (!runProgram(zyr, {QStringLiteral("encode"), gif, QStringLiteral("-o"), out})) return 1;
    // Milliseconds of the whole command, process start included. The first round sets `best` and
    // later rounds keep the smallest.
    best = best < 0 ? timer.elapsed() : std::min(best, timer.elapsed());
  }
  QString info;
  runProgram(zyr, {QStringLiteral("info"), out}, &info);
  // The text after "key frames: " up to the end of its line. It is empty if `zyr info` fails or
  // prints no such label.
  const QString keys = info.section(QStringLiteral("key frames: "), 1).section(QLatin1Char('\n'), 0, 0);
  const double gifBytes = double(QFileInfo(gif).size());
  const double zyrBytes = double(QFileInfo(out).size());
  std::printf("zyr encode: 100 frames of 640 x 480 from a %.0f KB GIF to a %.0f KB ZYR file (key frames: %s)\n",
              gifBytes / 1024, zyrBytes / 1024, qPrintable(keys));
  // Milliseconds shown as seconds.
  reportFigure("zyr encode 100-frame 640x480 GIF", double(best) / 1000.0, "s", "for information", true);
  reportFigure("zyr encode output size against the GIF", zyrBytes / gifBytes, "x GIF size", "for information", true);
  return 0;
}
