#include <gtest/gtest.h>

#include "player/PlayerLayout.h"

TEST(PlayerLayout, CentresTheControlAtEightyPercentInTheAnimationsProportions) {
  struct Case {
    int animationWidth, animationHeight, clientWidth, clientHeight;
    QRect expected;
    bool fills;
  };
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
    EXPECT_EQ(without.size(), client * 8 / 10) << client.width() << "x" << client.height();
  }
}

TEST(PlayerLayout, SizeTextRightAlignsEachNumberInThreeCharacters) {
  EXPECT_EQ(PlayerSizeText(80, 60), QStringLiteral(" 80 x  60"));
  EXPECT_EQ(PlayerSizeText(1024, 768), QStringLiteral("1024 x 768"));
}
