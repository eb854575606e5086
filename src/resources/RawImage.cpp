/*
 * Encodes and decodes the raw image layout described in RawImage.h. encode converts the image to
 * premultiplied ARGB32 and writes the two header words, then one little-endian word per pixel.
 * decode checks the header and the exact byte count before it fills a new image row by row.
 */
#include "resources/RawImage.h"

#include <QtEndian>
#include <cstring>

namespace rawimage {

namespace {

constexpr qsizetype kHeaderBytes = 8;
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Both sides must lie in 1..kMaxSide. This also bounds width*height*4 to at most 4 MiB.
bool validSide(quint32 side) { return side >= 1 && side <= kMaxSide; }

void appendWord(QByteArray& bytes, quint32 value) {
  char word[4];
  qToLittleEndian(value, word);
  bytes.append(word, 4);
}

}  // namespace

QByteArray encode(const QImage& image) {
  if (image.isNull() || !validSide(image.width()) || !validSide(image.height())) return {};
  // After the conversion, every scan line holds one QRgb word per pixel whatever the input format
  // was, so row[x] reads exactly one pixel.
  const QImage pixels = image.convertToFormat(kFormat);
  QByteArray bytes;
  bytes.reserve(kHeaderBytes + qsizetype(pixels.width()) * pixels.height() * 4);
  appendWord(bytes, pixels.width());
  appendWord(bytes, pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) appendWord(bytes, row[x]);
  }
  return bytes;
}

QImage decode(const QByteArray& bytes) {
  if (bytes.size() < kHeaderBytes) return {};
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const quint32 width = qFromLittleEndian<quint32>(data);
  const quint32 height = qFromLittleEndian<quint32>(data + 4);
  if (!validSide(width) || !validSide(height)) return {};
  // The product is computed in qsizetype. For example, a 2×2 image needs exactly 8 + 16 = 24
  // bytes; one byte more or one byte fewer is refused.
  if (bytes.size() != kHeaderBytes + qsizetype(width) * height * 4) return {};
  QImage image(int(width), int(height), kFormat);
  const uchar* pixel = data + kHeaderBytes;
  const qsizetype rowBytes = qsizetype(width) * 4;
  for (int y = 0; y < image.height(); ++y, pixel += rowBytes) {
    // On little-endian hosts the stored words already match QRgb's memory layout, so each row is
    // copied whole. Other hosts swap each word.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
      std::memcpy(image.scanLine(y), pixel, std::size_t(rowBytes));  // already in memory order
    } else {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (quint32 x = 0; x < width; ++x) row[x] = qFromLittleEndian<quint32>(pixel + 4 * x);
    }
  }
  return image;
}

}  // namespace rawimage
