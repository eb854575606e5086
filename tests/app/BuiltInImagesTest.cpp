/*
 * Tests the raw image format's round trip and its refusals, and that every built-in icon decodes
 * at its size. The icons checked include the toolbar overflow buttons that CViewerStyle supplies.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QtEndian>

#include "app/CViewerStyle.h"
#include "resources/AppIcon.h"
#include "resources/RawImage.h"

namespace {

// Builds the 8-byte header by hand rather than through encode, so the tests check the byte layout
// itself.
QByteArray header(quint32 width, quint32 height) {
  QByteArray bytes(8, '\0');
  qToLittleEndian(width, bytes.data());
  qToLittleEndian(height, bytes.data() + 4);
  return bytes;
}

}  // namespace

TEST(RawImage, RoundTripKeepsEveryPixelAndItsAlpha) {
  QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
  // Every value is valid premultiplied ARGB, with no colour channel above its alpha, so conversion
  // keeps each one exactly. The values include fully opaque, fully transparent and nearly
  // transparent pixels.
  const QRgb pixels[] = {0xff112233, 0x80402010, 0x00000000, 0x01010101, 0xffffffff, 0x7f7f0000};
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, pixels[i]);
  const QByteArray bytes = rawimage::encode(image);
  // 3×2 pixels take six 4-byte words after the 8-byte header, 32 bytes in all.
  ASSERT_EQ(bytes.size(), 8 + 6 * 4);
  EXPECT_EQ(bytes.left(8), header(3, 2));
  EXPECT_EQ(rawimage::decode(bytes), image);
}

TEST(RawImage, RefusesBytesThatAreNotExactlyOneImage) {
  const QByteArray pixels(2 * 2 * 4, '\x7f');
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"short header", header(2, 2).left(7)},
      {"zero width", header(0, 2) + pixels},
      {"too tall", header(2, rawimage::kMaxSide + 1) + pixels},
      {"one byte short", header(2, 2) + pixels.left(pixels.size() - 1)},
      {"one byte over", header(2, 2) + pixels + "x"},
  };
  // Each case breaks exactly one rule that the valid 2×2 image checked next keeps. The streamed
  // text names the case that failed.
  for (const auto& c : cases) EXPECT_TRUE(rawimage::decode(c.bytes).isNull()) << c.what;
  EXPECT_FALSE(rawimage::decode(header(2, 2) + pixels).isNull());
  EXPECT_TRUE(rawimage::encode(QImage()).isEmpty());
  // A width of 1025 exceeds kMaxSide, so encode refuses the image whatever its format.
  EXPECT_TRUE(rawimage::encode(QImage(rawimage::kMaxSide + 1, 1, QImage::Format_RGB32)).isEmpty());
}

// A build that lost or damaged a rendered image shows an empty button.
TEST(BuiltInImages, EveryIconIsBuiltInAtItsSize) {
  const QIcon app = res::appIcon();
  for (int size : {16, 32, 48, 64, 128}) {
    // Checks each of the five sizes that appIcon adds.
    EXPECT_EQ(app.pixmap(size).size(), QSize(size, size)) << size;
  }
  for (const char* name : {"new", "open", "save", "add", "delete", "file-not-loop", "file-loop",
                           "list-loop", "rewind", "play", "pause", "prev", "next", "save-jpeg",
                           "extension-h", "extension-v"}) {
    const QIcon icon = res::toolBarIcon(QLatin1StringView(name));
    EXPECT_FALSE(icon.isNull()) << name;
    // Every toolbar image's base size is 16 by 15 pixels.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 15)) << name;
  }
}

TEST(BuiltInImages, OverflowButtonsTakeOurImagesAndOtherIconsStayTheStyles) {
  CViewerStyle viewerStyle;
  const QStyle& style = viewerStyle;
  for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                     QStyle::SP_ToolBarVerticalExtensionButton}) {
    // The overflow buttons hold exactly one image each, the 16×15 one, so they come from the
    // built-in images.
    EXPECT_EQ(style.standardIcon(which).availableSizes(), QList<QSize>{QSize(16, 15)});
  }
  // Other standard icons still come from the underlying style.
  EXPECT_FALSE(style.standardIcon(QStyle::SP_DirIcon).isNull());
}
