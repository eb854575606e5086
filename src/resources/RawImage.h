#pragma once

#include <QByteArray>
#include <QImage>

// The images built into the program are rendered from SVG at build time and
// stored raw, so showing them needs no image decoder: an 8-byte header (width
// and height, 32-bit little-endian) followed by the premultiplied ARGB pixels,
// row by row, each pixel a 32-bit little-endian 0xAARRGGBB.
namespace rawimage {

inline constexpr int kMaxSide = 1024;

// The image as raw bytes; empty for a null image or one larger than kMaxSide.
QByteArray encode(const QImage& image);
// The image the bytes hold; a null image unless they are exactly one image.
QImage decode(const QByteArray& bytes);

}  // namespace rawimage
