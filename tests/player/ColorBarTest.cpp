/*
 * Checks that CColorBar's three sliders and hex label follow the palette's button face and
 * SetColor, and that CColorSlider paints its thumb correctly, by reading pixels from grabbed
 * images. The bar also sets the player view's background fields, which stay at -1 until a colour
 * is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/CMainFrame.h"
#include "player/CColorBar.h"
#include "player/CColorSlider.h"
#include "player/CZyrForm.h"
#include "support/FrameHarness.h"

namespace {

// The classic button face for the life of a test.
class ClassicButtonFace {
 public:
  ClassicButtonFace() : m_saved(QApplication::palette()) {
    QPalette palette = m_saved;
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    QApplication::setPalette(palette);
  }
  // Restoring the saved palette keeps the changed button face from reaching other tests.
  ~ClassicButtonFace() { QApplication::setPalette(m_saved); }

 private:
  QPalette m_saved;
};

QList<int> positions(const CColorBar& bar) {
  return {bar.m_sliderRed->value(), bar.m_sliderGreen->value(), bar.m_sliderBlue->value()};
}

QString label(const CColorBar& bar) {
  return bar.findChild<QLabel*>(QStringLiteral("m_strColor"))->text();
}

std::tuple<int, int, int> background(const CZyrForm& view) {
  return {view.m_red, view.m_green, view.m_blue};
}

// A pixel of the thumb's face, clear of its edges and grips.
QRgb thumbFace(CColorSlider& slider) {
  const GdiRect thumb = slider.parts().thumb;
  return slider.grab().toImage().pixel(thumb.left + 5, thumb.top + 3);
}

}  // namespace

TEST(ColorBar, StartsAtTheButtonFaceWithoutTouchingThePlayer) {
  ClassicButtonFace face;
  FrameHarness harness;
  const CColorBar& bar = *harness.frame().m_pColorBar;
  // The sliders start at the button face 212, 208, 200, and the label shows these values in hex as
  // d4, d0 and c8.
  EXPECT_EQ(positions(bar), (QList<int>{212, 208, 200}));
  EXPECT_EQ(label(bar), QStringLiteral("d4d0c8"));
  EXPECT_EQ(bar.m_sliderRed->baseColor(), qRgb(255, 0, 0));
  EXPECT_EQ(bar.m_sliderGreen->baseColor(), qRgb(0, 255, 0));
  EXPECT_EQ(bar.m_sliderBlue->baseColor(), qRgb(0, 0, 255));
  for (const CColorSlider* slider : {bar.m_sliderRed, bar.m_sliderGreen, bar.m_sliderBlue}) {
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
  }
  // The value -1 in each field shows that the bar has not set the player's background yet.
  EXPECT_EQ(background(*harness.frame().m_pPlayerView), std::make_tuple(-1, -1, -1));
}

TEST(ColorBar, SetColorShowsTheColourAndMovesTheSlidersOnlyWhenAsked) {
  ClassicButtonFace face;
  FrameHarness harness;
  CColorBar& bar = *harness.frame().m_pColorBar;
  const CZyrForm& view = *harness.frame().m_pPlayerView;

  // With false the sliders stay where they were; only the label and the background change.
  bar.SetColor(1, 2, 3, false);
  EXPECT_EQ(positions(bar), (QList<int>{212, 208, 200}));
  EXPECT_EQ(label(bar), QStringLiteral("010203"));
  EXPECT_EQ(background(view), std::make_tuple(1, 2, 3));

  // The sliders stop at their range; the values go on unchanged.
  bar.SetColor(300, -5, 128, true);
  EXPECT_EQ(positions(bar), (QList<int>{255, 0, 128}));
  // The label joins the values in lower-case hex with at least two digits each: 300 gives 12c, -5
  // as 32 bits gives fffffffb, and 128 gives 80.
  EXPECT_EQ(label(bar), QStringLiteral("12cfffffffb80"));
  EXPECT_EQ(background(view), std::make_tuple(300, -5, 128));
}

TEST(ColorSlider, PressedThumbIsDarkenedAndADisabledOneHasNoGrips) {
  CColorBar bar;
  bar.resize(210, 22);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  CColorSlider& red = *bar.m_sliderRed;
  const GdiRect thumb = red.parts().thumb;
  ASSERT_GT(thumb.height(), thumb.width()) << "the horizontal thumb";
  EXPECT_EQ(thumbFace(red), qRgb(255, 0, 0));

  const QPoint centre((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  QTest::mousePress(&red, Qt::LeftButton, {}, centre);
  ASSERT_TRUE(red.isSliderDown());
  // While pressed, the face is 80 % of the base red, so 255 becomes 204.
  EXPECT_EQ(thumbFace(red), qRgb(204, 0, 0));
  QTest::mouseRelease(&red, Qt::LeftButton, {}, centre);
  EXPECT_EQ(thumbFace(red), qRgb(255, 0, 0));

  // The first grip's light dot: there while enabled, gone while disabled.
  auto gripDot = [&] { return red.grab().toImage().pixel(thumb.left + 2, thumb.top + 4); };
  EXPECT_EQ(gripDot(), qRgb(255, 102, 102));
  red.setEnabled(false);
  EXPECT_EQ(gripDot(), qRgb(255, 0, 0));
}
