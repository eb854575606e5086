// Build step: renders the SVG icon sources into raw images (see RawImage.h),
// so the program shows its icons without an SVG renderer or an image decoder.
//   pelmora_icon_renderer IN.svg OUT.argb WIDTH HEIGHT [IN OUT W H ...]
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "resources/RawImage.h"

namespace {

bool render(const char* in, const char* out, int width, int height) {
  QSvgRenderer svg(QString::fromLocal8Bit(in));
  if (!svg.isValid() || width <= 0 || height <= 0) return false;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  const QByteArray bytes = rawimage::encode(image);
  QFile file(QString::fromLocal8Bit(out));
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
         file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 5 || (argc - 1) % 4 != 0) {
    std::fprintf(stderr, "usage: %s IN.svg OUT.argb WIDTH HEIGHT [...]\n", argv[0]);
    return 2;
  }
  for (int i = 1; i + 3 < argc; i += 4) {
    if (!render(argv[i], argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]))) {
      std::fprintf(stderr, "cannot render %s into %s\n", argv[i], argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
