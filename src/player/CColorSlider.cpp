/*
 * A horizontal QSlider painted by hand in shades of a base colour. The constructor installs
 * ColorSliderStyle, whose subControlRect returns the thumb and groove from PartsOf, the same
 * geometry paintEvent draws, so mouse presses and drawing agree. Base, channel and selection
 * colours come from the palette at construction; m_shades caches the shades of the base and is
 * rebuilt by SetBaseColor. paintEvent draws channel and thumb into a transparent image through
 * GdiRaster, copies it onto the widget and adds a focus frame when the keyboard moved the focus.
 */
#include "player/CColorSlider.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>

#include "player/GdiRaster.h"
#include "player/SliderDrawing.h"

namespace {

// GdiRect holds edges; QRect wants origin and size.
QRect toQRect(const GdiRect& rect) {
  return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// NoTicks and TicksBelow both give a thumb pointing down or right; in Qt TicksAbove equals
// TicksLeft, so the mapping holds for either orientation.
ThumbShape shapeOf(QSlider::TickPosition ticks) {
  if (ticks == QSlider::TicksBothSides) return ThumbShape::Box;
  if (ticks == QSlider::TicksAbove) return ThumbShape::PointUpOrLeft;
  return ThumbShape::PointDownOrRight;
}

// Gives the slider's mouse handling the same thumb and travel the slider
// draws, so a press lands on the thumb it sees.
class ColorSliderStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Other controls, or an option that is not a slider's, keep the proxied style's answer.
    if (control == CC_Slider && slider) {
      const TrackbarParts parts = CColorSlider::PartsOf(*slider);
      if (part == SC_SliderHandle) return toQRect(parts.thumb);
      if (part == SC_SliderGroove) return toQRect(parts.travel);
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
  }
};

}  // namespace

CColorSlider::CColorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  auto* style = new ColorSliderStyle;
  // setStyle takes no ownership, so the slider is made the style's parent and deletes it.
  style->setParent(this);
  setStyle(style);
  setTickPosition(NoTicks);
  const SystemColors system = SystemColorsOf(palette());
  m_crBase = system.buttonFace;
  m_crChannel = system.window;
  m_crSelection = system.highlight;
  // Shades are ready before the first paint.
  ComputeColors();
}

void CColorSlider::ComputeColors() {
  // Rebuilt from the base colour and the palette as it is now.
  m_shades = ::ComputeColors(m_crBase, SystemColorsOf(palette()));
}

void CColorSlider::SetBaseColor(QRgb color) {
  m_crBase = color;
  ComputeColors();
  repaint();
}

void CColorSlider::SetSelection(int start, int end) {
  m_selectionStart = start;
  m_selectionEnd = end;
  update();
}

TrackbarParts CColorSlider::PartsOf(const QStyleOptionSlider& option) {
  const bool horizontal = option.orientation == Qt::Horizontal;
  const int width = option.rect.width();
  const int height = option.rect.height();
  const int span = TrackbarThumbSpan(width, height, horizontal);
  const int offset = QStyle::sliderPositionFromValue(
      option.minimum, option.maximum, option.sliderPosition, span, option.upsideDown);
  // Uses sliderPosition rather than value, so a dragged thumb follows the mouse; with range
  // 0..255, position 128 and a span of 100, the offset is 50.
  return TrackbarLayout(width, height, horizontal, shapeOf(option.tickPosition), offset);
}

TrackbarParts CColorSlider::parts() const {
  QStyleOptionSlider option;
  // Fills the option the same way paintEvent does, so the parts match what is drawn.
  initStyleOption(&option);
  return PartsOf(option);
}

void CColorSlider::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const TrackbarParts where = PartsOf(option);
  const SystemColors system = SystemColorsOf(palette());

  // What the slider does not draw shows the bar behind it.
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  // Pixels left unpainted stay transparent and show the bar behind the slider.
  image.fill(Qt::transparent);
  GdiRaster dc(&image);
  // The slider counts as horizontal when its thumb is taller than wide.
  const bool horizontal = where.thumb.height() > where.thumb.width();
  // A disabled slider draws its channel in the button face colour instead of the window colour.
  const ChannelColors channel{isEnabled() ? m_crChannel : system.buttonFace, m_crSelection};
  DrawChannel(dc, where.channel, horizontal,
              {minimum(), maximum(), m_selectionStart, m_selectionEnd}, channel, m_shades);
  // A thumb being dragged is drawn in the darkened base colour.
  const SliderShades thumbShades =
      isSliderDown() ? ::ComputeColors(Darken(m_crBase, SHADE_STEP), system) : m_shades;
  const ThumbStyle thumb{shapeOf(tickPosition()), isEnabled(), system.windowFrame};
  if (horizontal) {
    DrawThumbHorz(dc, where.thumb, thumb, thumbShades);
  } else {
    DrawThumbVert(dc, where.thumb, thumb, thumbShades);
  }

  QPainter painter(this);
  // The image is widget-sized, so it is drawn at the origin unscaled.
  painter.drawImage(0, 0, image);
  DrawFocus(painter, option);
}

void CColorSlider::DrawFocus(QPainter& painter, const QStyleOptionSlider& option) {
  // As the standard slider does: a focus frame once the keyboard moved the focus.
  if (!hasFocus() || !(option.state & QStyle::State_KeyboardFocusChange)) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  // The frame is drawn against the widget's own background colour.
  focus.backgroundColor = palette().color(backgroundRole());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
