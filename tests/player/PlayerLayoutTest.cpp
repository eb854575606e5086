/*
 * Table-driven checks of the player's geometry and text helpers. PlacePlayer fits the control into
 * 80% of the pane in the animation's proportions and reports whether the background needs filling.
 * PlaceFullScreenPlayer shows the animation at 1:1 when it fits the screen and scales it down
 * otherwise. The two text helpers format the size and the frame position. Every expected rectangle
 * follows from integer arithmetic with truncation, as the worked cases show.
 */
#include <gtest/gtest.h>

#include "player/PlayerLayout.h"

TEST(PlayerLayout, CentresTheControlAtEightyPercentInTheAnimationsProportions) {
  struct Case {
    int animationWidth, animationHeight, clientWidth, clientHeight;
    QRect expected;
    bool fills;
  };
  // Take 100x200 in a 1000x500 pane: the height is 500*8/10 = 400, the width is 400*100/200 = 200,
  // and the rectangle is centred at ((1000-200)/2, (500-400)/2) = (400, 50). With nothing loaded
  // in 805x603, the box is 644x482 (482.4 truncated) at (80, 60), with both halves truncated from
  // .5.
  const Case cases[] = {
      {100, 200, 1000, 500, QRect(400, 50, 200, 400), true},  // taller than the pane
      {200, 100, 500, 1000, QRect(50, 400, 400, 200), true},  // wider than the pane
      {200, 100, 800, 400, QRect(80, 40, 640, 320), true},    // the same proportions
      {0, 0, 805, 603, QRect(80, 60, 644, 482), false},       // nothing loaded: plain box
      {0, 120, 805, 603, QRect(80, 60, 644, 482), false},
      {160, 0, 805, 603, QRect(80, 60, 644, 482), false},
      {1, 1, 999, 333, QRect(366, 33, 266, 266), true},  // 333 * 8 / 10, not 333 / 10 * 8
      {3, 7, 1000, 100, QRect(483, 10, 34, 80), true},   // 80 * 3 / 7 = 34.28 -> 34
  };
  for (const Case& c : cases) {
    const PlayerPlacement placement =
        PlacePlayer(c.animationWidth, c.animationHeight, c.clientWidth, c.clientHeight);
    EXPECT_EQ(placement.rect, c.expected) << c.animationWidth << "x" << c.animationHeight << " in "
                                          << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(placement.fillBackground, c.fills);
  }
}

TEST(PlayerLayout, AnEmptyClientAreaGivesAnEmptyControl) {
  // With an animation every zero-sized pane gives 0 x 0; without one only
  // the dimension that is 0.
  const QSize clients[] = {{0, 500}, {500, 0}, {0, 0}};
  for (const QSize& client : clients) {
    const QRect withAnimation = PlacePlayer(200, 100, client.width(), client.height()).rect;
    EXPECT_EQ(withAnimation.size(), QSize(0, 0)) << client.width() << "x" << client.height();
    const QRect without = PlacePlayer(0, 0, client.width(), client.height()).rect;
    // Without an animation the box is client*8/10 on each axis. A 0x500 pane therefore gives
    // 0x400, not 0x0.
    EXPECT_EQ(without.size(), client * 8 / 10) << client.width() << "x" << client.height();
  }
}

TEST(PlayerLayout, SizeTextRightAlignsEachNumberInThreeCharacters) {
  EXPECT_EQ(PlayerSizeText(80, 60), QStringLiteral(" 80 x  60"));
  // Numbers wider than three characters are not cut, they just push the text wider.
  EXPECT_EQ(PlayerSizeText(1024, 768), QStringLiteral("1024 x 768"));
}

TEST(PlayerLayout, FullScreenShowsOneToOneWhenItFitsElseAsLargeAsFits) {
  struct Case {
    int animationWidth, animationHeight, screenWidth, screenHeight;
    QRect expected;
  };
  // For 1920x1080 on 1280x800, the width is 1280 and the height is 1280*1080/1920 = 720, centred
  // at y = (800-720)/2 = 40. For 3x7 on 2x2, the height is 2 and the width is 2*3/7 = 0, centred
  // at x = 1.
  const Case cases[] = {
      {320, 240, 1280, 800, QRect(480, 280, 320, 240)},    // fits: 1:1, centred
      {1280, 800, 1280, 800, QRect(0, 0, 1280, 800)},      // exactly the screen
      {1920, 1080, 1280, 800, QRect(0, 40, 1280, 720)},    // wider: as wide as the screen
      {600, 1200, 1280, 800, QRect(440, 0, 400, 800)},     // taller: as high as the screen
      {1281, 10, 1280, 800, QRect(0, 395, 1280, 9)},       // one pixel too wide: scaled, 9.99 -> 9
      {3, 7, 2, 2, QRect(1, 0, 0, 2)},                     // never larger than the screen
      {0, 240, 1280, 800, QRect()},                        // nothing loaded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceFullScreenPlayer(c.animationWidth, c.animationHeight, c.screenWidth, c.screenHeight),
              c.expected)
        << c.animationWidth << "x" << c.animationHeight << " on " << c.screenWidth << "x" << c.screenHeight;
  }
}

TEST(PlayerLayout, PositionTextGivesFrameCountAndTheFramesTime) {
  // The time is in milliseconds, shown as seconds with two decimals. 61999 shows as 62.00, so the
  // last digit is rounded rather than truncated, while 4983 shows as 4.98.
  EXPECT_EQ(FramePositionText(123, 600, 2050), QStringLiteral("123 / 600  2.05 s"));
  EXPECT_EQ(FramePositionText(0, 300, 0), QStringLiteral("0 / 300  0.00 s"));
  EXPECT_EQ(FramePositionText(299, 300, 4983), QStringLiteral("299 / 300  4.98 s"));
  EXPECT_EQ(FramePositionText(7, 8, 61999), QStringLiteral("7 / 8  62.00 s"));
  // A total of zero frames yields an empty string.
  EXPECT_EQ(FramePositionText(0, 0, 0), QString()) << "nothing loaded";
}
