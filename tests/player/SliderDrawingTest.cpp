/*
 * Pixel-exact checks of the slider drawing code: the shade helpers, the GdiRaster primitives,
 * thumbs and channels. Each test draws into a QImage through GdiRaster and turns the result into
 * rows of characters through a colour legend. It then compares those rows with the expected
 * picture, so a single wrong pixel shows up as a differing letter or '?'. All shades derive from
 * pure red and the fixed kSystem scheme, which keeps the expected pictures stable.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMap>

#include "player/GdiRaster.h"
#include "player/SliderColors.h"
#include "player/SliderDrawing.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

// The classic grey scheme: button face, shadow, dark shadow, highlight edge,
// window, window frame, highlight.
const SystemColors kSystem{qRgb(212, 208, 200), qRgb(128, 128, 128), qRgb(64, 64, 64),
                           qRgb(255, 255, 255), qRgb(250, 250, 250), kBlack,
                           qRgb(10, 36, 106)};

// Format_RGB32 returns opaque QRgb values from pixel(), so they compare equal to the qRgb
// constants used as legend keys.
QImage canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

// The image as text, one character per pixel by the legend; '?' for any
// other colour.
QStringList picture(const QImage& image, const QMap<QRgb, char>& legend) {
  QStringList rows;
  for (int y = 0; y < image.height(); ++y) {
    QString row;
    for (int x = 0; x < image.width(); ++x) row += QChar(legend.value(image.pixel(x, y), '?'));
    rows << row;
  }
  return rows;
}

// For red, the five shades differ from each other and from white and black, so every drawn pixel
// maps to exactly one letter.
QMap<QRgb, char> thumbLegend(const SliderShades& shades) {
  return {{kWhite, '.'},        {kBlack, 'F'},       {shades.base, 'b'}, {shades.light1, '1'},
          {shades.light2, '2'}, {shades.dark1, 'd'}, {shades.dark2, 'D'}};
}

// The thumb fills the whole canvas. The vertical flag selects DrawThumbVert, and the frame is
// always drawn in black.
QStringList thumbPicture(int width, int height, ThumbShape shape, bool vertical = false,
                         bool enabled = true) {
  QImage image = canvas(width, height);
  GdiRaster dc(&image);
  const SliderShades shades = ComputeColors(kRed, kSystem);
  const ThumbStyle style{shape, enabled, kBlack};
  if (vertical) {
    DrawThumbVert(dc, {0, 0, width, height}, style, shades);
  } else {
    DrawThumbHorz(dc, {0, 0, width, height}, style, shades);
  }
  return picture(image, thumbLegend(shades));
}

int countOf(const QStringList& rows, QChar c) {
  int count = 0;
  for (const QString& row : rows) count += int(row.count(c));
  return count;
}

}  // namespace

// A component moves by the step only if it stays within 0..255, and otherwise keeps its value. So
// 210+51 would overflow and stays 210, while 0 becomes 51; 40-51 would go negative and stays 40,
// while 255 becomes 204.
TEST(SliderColors, LightenAndDarkenStepEachComponentOnlyWhereItFits) {
  EXPECT_EQ(Lighten(qRgb(210, 100, 0), 51), qRgb(210, 151, 51));
  EXPECT_EQ(Darken(qRgb(40, 100, 255), 51), qRgb(40, 49, 204));
}

// The red component cannot rise, so light1 and light2 are one and two lightening steps of green
// and blue, and dark1 and dark2 are one and two darkening steps of red.
TEST(SliderColors, PureRedShadesAndThePressedFill) {
  const SliderShades red = ComputeColors(kRed, kSystem);
  EXPECT_EQ(red.light1, qRgb(255, 51, 51));
  EXPECT_EQ(red.light2, qRgb(255, 102, 102));
  EXPECT_EQ(red.dark1, qRgb(204, 0, 0));
  EXPECT_EQ(red.dark2, qRgb(153, 0, 0));
  // The pressed fill is the base of the shades computed from red already darkened by one step.
  EXPECT_EQ(ComputeColors(Darken(kRed, SHADE_STEP), kSystem).base, qRgb(204, 0, 0));
}

// channelShade is the per-component mean of button face (212,208,200) and shadow (128,128,128),
// and channelFrame the mean of shadow 128 and dark shadow 64, which is 96.
TEST(SliderColors, ChannelShadesAreMeansOfTheSystemColours) {
  const SliderShades shades = ComputeColors(kRed, kSystem);
  EXPECT_EQ(shades.channelShade, qRgb(170, 168, 164));
  EXPECT_EQ(shades.channelFrame, qRgb(96, 96, 96));
  EXPECT_EQ(shades.channelLight, qRgb(255, 255, 255));
  // Odd sums truncate: (255+0)/2 gives 127.
  EXPECT_EQ(MeanColor(qRgb(255, 255, 255), qRgb(0, 0, 0)), qRgb(127, 127, 127));
}

// Each segment skips its end point, so LineTo from (5,0) to (5,5) leaves (5,5) white. The flood
// fill spreads only between horizontal and vertical neighbours, so it stays inside the diamond and
// does not leak through its diagonal gaps.
TEST(GdiRaster, LinesLeaveOutTheirLastPointAndFillsStopAtDiagonals) {
  QImage image = canvas(6, 6);
  GdiRaster dc(&image);
  dc.SelectPen(kBlack);
  // A diamond of diagonal lines; its corners join because each next line
  // starts where the last one left off.
  dc.Polyline({{2, 0}, {4, 2}, {2, 4}, {0, 2}, {2, 0}});
  dc.MoveTo(5, 0);
  dc.LineTo(5, 5);
  dc.SelectBrush(kRed);
  EXPECT_TRUE(dc.FloodFill(2, 2, kBlack));
  EXPECT_FALSE(dc.FloodFill(2, 0, kBlack)) << "a start on the boundary fills nothing";
  const QMap<QRgb, char> legend{{kWhite, '.'}, {kBlack, 'F'}, {kRed, 'r'}};
  EXPECT_EQ(picture(image, legend), (QStringList{"..F..F",  //
                                                 ".FrF.F",  //
                                                 "FrrrFF",  //
                                                 ".FrF.F",  //
                                                 "..F..F",  //
                                                 "......"}));
}

TEST(GdiRaster, BoxAndThreeDimensionalFrame) {
  QImage image = canvas(6, 5);
  GdiRaster dc(&image);
  dc.SelectPen(kBlack);
  dc.SelectBrush(kRed);
  // The box covers x 0..5 and y 0..4, so its right and bottom edges fall inside the rectangle
  // given.
  dc.RoundRect({0, 0, 6, 5});
  const QMap<QRgb, char> legend{{kWhite, '.'}, {kBlack, 'F'}, {kRed, 'r'}, {kSystem.shadow, 's'}};
  EXPECT_EQ(picture(image, legend),
            (QStringList{"FFFFFF", "FrrrrF", "FrrrrF", "FrrrrF", "FFFFFF"}));
  // The top-right and bottom-left corners take the bottom-right colour.
  image.fill(kRed);
  // The rectangle {1,1,5,4} puts the top and left edges in black and the right edge (x=4) and
  // bottom edge (y=3) in shadow, including (4,1) and (1,3).
  dc.Draw3dRect({1, 1, 5, 4}, kBlack, kSystem.shadow);
  EXPECT_EQ(picture(image, legend),
            (QStringList{"rrrrrr", "rFFFsr", "rFrrsr", "rssssr", "rrrrrr"}));
}

// Rows 4 and 5 onward show the grips: light2 dots sit above light1 columns, with dark2 columns
// between them. From row 16 the point narrows by one pixel on each side per row.
TEST(ColorSliderThumb, PointingDownWithEdgesAndGripsPixelForPixel) {
  // The colour bar's thumb: 11 pixels wide, pointing down.
  EXPECT_EQ(thumbPicture(11, 20, ThumbShape::PointDownOrRight),
            (QStringList{".FFFFFFFFF.",  //
                         "F21111111bF",  //
                         "F1bbbbbbbdF",  //
                         "F1bbbbbbbdF",  //
                         "F12b2b2b2dF",  //
                         "F11D1D1D1dF", "F11D1D1D1dF", "F11D1D1D1dF", "F11D1D1D1dF",
                         "F11D1D1D1dF", "F11D1D1D1dF", "F11D1D1D1dF", "F11D1D1D1dF",
                         "F1bDbDbDbdF",  //
                         "F1bbbbbbbdF",  //
                         "F1bbbbbbbDF",  //
                         ".FdbbbbbDF.",  //
                         "..FdbbbDF..",  //
                         "...FddDF...",  //
                         "....FFF...."}));
}

TEST(ColorSliderThumb, PointingUpAndPointingLeftPixelForPixel) {
  EXPECT_EQ(thumbPicture(7, 16, ThumbShape::PointUpOrLeft),
            (QStringList{"..FFF..", ".F211F.", "F2bbbdF", "F1bbbdF", "F1bbbdF", "F1bbbdF",
                         "F12b2dF", "F11D1DF", "F11D1DF", "F11D1DF", "F11D1DF", "F1bDbDF",
                         "F1bbbdF", "F1bbbdF", "FbddddF", ".FFFFF."}));
  // With the vertical flag the same shape points left, and the grips run horizontally across rows
  // 2 to 4.
  EXPECT_EQ(thumbPicture(16, 7, ThumbShape::PointUpOrLeft, true),
            (QStringList{"..FFFFFFFFFFFFF.",  //
                         ".F211111111111bF",  //
                         "F2bbbb21111bbbdF",  //
                         "F1bbbbbDDDDDbbdF",  //
                         "F1bbbb21111bbbdF",  //
                         ".FdddddDDDDDdddF",  //
                         "..FFFFFFFFFFFFF."}));
}

TEST(ColorSliderThumb, GripLinesFollowTheThumbsWidth) {
  struct Case {
    int width;
    int lightGrips;  // light lines, each with its light2 dot above
    int darkGrips;
  };
  const Case cases[] = {{11, 4, 3}, {8, 2, 2}, {5, 0, 0}};
  for (const Case& c : cases) {
    // Row 4 carries the grips' light2 dots and row 8 is the middle of the grip lines, so counting
    // matching columns there gives the number of each grip kind.
    const QStringList rows = thumbPicture(c.width, 20, ThumbShape::PointDownOrRight);
    const QString dots = rows[4];
    const QString middle = rows[8];
    int lights = 0;
    int darks = 0;
    for (int x = 0; x < c.width; ++x) {
      if (middle[x] == '1' && dots[x] == '2') ++lights;
      if (middle[x] == 'D') ++darks;
    }
    EXPECT_EQ(lights, c.lightGrips) << c.width << " wide";
    EXPECT_EQ(darks, c.darkGrips) << c.width << " wide";
  }
  // Five pixels or less: only the outline and the fill, for every pointed shape.
  for (ThumbShape shape : {ThumbShape::PointDownOrRight, ThumbShape::PointUpOrLeft}) {
    const QStringList narrow = thumbPicture(5, 20, shape);
    // The three characters cover all 100 pixels, so no edge or grip shade is drawn at all.
    EXPECT_EQ(countOf(narrow, 'F') + countOf(narrow, 'b') + countOf(narrow, '.'), 5 * 20);
  }
}

TEST(ColorSliderThumb, DisabledThumbHasEdgesButNoGrips) {
  // Row 1 still has the light edge, but row 8 holds only fill between the edges.
  const QStringList rows = thumbPicture(11, 20, ThumbShape::PointDownOrRight, false, false);
  EXPECT_EQ(rows[8], QStringLiteral("F1bbbbbbbdF"));
  EXPECT_EQ(rows[1], QStringLiteral("F21111111bF"));
}

TEST(ColorSliderThumb, LowVerticalThumbKeepsItsEdgesWithoutGrips) {
  // Pointing right, 20 wide: the grips' light dots sit at (4, 1) and (4, 3).
  const QStringList low = thumbPicture(20, 5, ThumbShape::PointDownOrRight, true);
  EXPECT_GT(countOf(low, '1'), 0);
  EXPECT_GT(countOf(low, 'd'), 0);
  // At five pixels high no grip dot appears, yet the edges stay.
  EXPECT_EQ(low[1][4], QChar('1')) << "no grip dot on a 5-pixel thumb";
  const QStringList tall = thumbPicture(20, 8, ThumbShape::PointDownOrRight, true);
  EXPECT_EQ(tall[2][4], QChar('2')) << "the grip dot one row below the top edge";
}

TEST(ColorSliderThumb, BoxHasSquareCornersAndBevelledEdges) {
  const QStringList rows = thumbPicture(9, 20, ThumbShape::Box);
  EXPECT_EQ(rows[0], QStringLiteral("FFFFFFFFF"));
  // Unlike the pointed shapes, row 0 is frame colour right to the corners.
  EXPECT_EQ(rows[1], QStringLiteral("F211111bF"));
  EXPECT_EQ(rows[5], QStringLiteral("F12b2bbdF")) << "the grips' light dots";
  EXPECT_EQ(rows[10], QStringLiteral("F11D1DbdF"));
  // The bottom edge is dark1, ending in a dark2 pixel beside the right frame.
  EXPECT_EQ(rows[18], QStringLiteral("FbdddddDF"));
  EXPECT_EQ(rows[19], QStringLiteral("FFFFFFFFF"));
}

namespace {

const QRgb kFace = kSystem.buttonFace;

// The face-coloured canvas makes untouched pixels read '.', so only what DrawChannel paints shows
// up as a letter.
QStringList channelPicture(GdiRect rect, ChannelRange range) {
  QImage image(10, 8, QImage::Format_RGB32);
  image.fill(kFace);
  GdiRaster dc(&image);
  const SliderShades shades = ComputeColors(kRed, kSystem);
  DrawChannel(dc, rect, true, range, {kSystem.window, kSystem.highlight}, shades);
  return picture(image, {{kFace, '.'},
                         {shades.channelFrame, 'F'},
                         {shades.channelShade, 's'},
                         {shades.channelLight, 'l'},
                         {kSystem.window, 'w'}});
}

// Counts the highlight-coloured pixels and grows their bounding box. A count equal to the box's
// area proves the selection is one solid rectangle.
int selectionPixels(GdiRect rect, bool horizontal, ChannelRange range, QRect* bounds) {
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(kFace);
  GdiRaster dc(&image);
  DrawChannel(dc, rect, horizontal, range, {kSystem.window, kSystem.highlight},
              ComputeColors(kRed, kSystem));
  int count = 0;
  *bounds = QRect();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != kSystem.highlight) continue;
      ++count;
      *bounds |= QRect(x, y, 1, 1);
    }
  }
  return count;
}

}  // namespace

// The range 0..255 leaves only the outer shade and light lines, with neither the frame nor the
// window fill.
TEST(ColorSliderChannel, ThickChannelGetsItsBoxThinOneOnlyItsEdges) {
  // A range of 0..0 leaves the rectangle 5 pixels thick: box, then edges.
  EXPECT_EQ(channelPicture({1, 1, 9, 5}, {0, 0, 0, 0}), (QStringList{"...ssss...",  //
                                                                     "..sFFFFl..",  //
                                                                     ".sFwwwwFl.",  //
                                                                     ".sFwwwwFl.",  //
                                                                     ".sFwwwwFl.",  //
                                                                     "..lFFFFll.",  //
                                                                     "...lllll..",  //
                                                                     ".........."}));
  // The colour bar's range 0..255 takes a pixel off top and bottom: 3 thick.
  EXPECT_EQ(channelPicture({1, 1, 9, 5}, {0, 255, 0, 0}), (QStringList{"..........",  //
                                                                       "...ssss...",  //
                                                                       "..s....l..",  //
                                                                       ".s......l.",  //
                                                                       "..l....ll.",  //
                                                                       "...lllll..",  //
                                                                       "..........",  //
                                                                       ".........."}));
}

TEST(ColorSliderChannel, SelectionRangeFillsItsShareOfTheChannel) {
  struct Case {
    GdiRect rect;
    bool horizontal;
    ChannelRange range;
    QRect expected;  // empty: nothing drawn
  };
  // With range 0..100 and selection 25..75 in a horizontal 40x6 channel, the highlight spans x
  // 12..27 and y 2..4, which is 16*3 = 48 pixels. The vertical case swaps the axes. Equal or
  // reversed selection ends, or an empty 7..7 range, draw no highlight.
  const Case cases[] = {
      {{0, 0, 40, 6}, true, {0, 100, 25, 75}, QRect(QPoint(12, 2), QPoint(27, 4))},
      {{0, 0, 6, 40}, false, {0, 100, 25, 75}, QRect(QPoint(1, 12), QPoint(4, 27))},
      {{0, 0, 40, 6}, true, {0, 100, 50, 50}, QRect()},  // start not below end
      {{0, 0, 40, 6}, true, {0, 100, 60, 40}, QRect()},
      {{0, 0, 40, 6}, true, {7, 7, 0, 5}, QRect()},  // an empty range
  };
  for (const Case& c : cases) {
    QRect bounds;
    const int count = selectionPixels(c.rect, c.horizontal, c.range, &bounds);
    EXPECT_EQ(bounds, c.expected) << c.range.selectionStart << ".." << c.range.selectionEnd;
    // For an empty expected rectangle the area is 0, so no highlight pixel may appear anywhere.
    EXPECT_EQ(count, c.expected.width() * c.expected.height()) << "a solid rectangle";
  }
}
