/*
 * Builds the background-colour strip: three CColorSlider controls for red, green and blue plus a
 * label showing the colour as hex. The constructor makes the sliders, ties each one's valueChanged
 * to OnHScroll, then OnInitDialog seeds them from the palette's button colour with signals
 * blocked, so the start emits no colorChanged. A slider move reads all three positions and goes
 * through SetColor without moving sliders; an outside SetColor may move them silently. SetColor
 * stores the hex text in m_strColor, shows it through UpdateData(false) and emits colorChanged.
 * resizeEvent places every control from fixed dialog-unit rectangles.
 */
#include "player/CColorBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>

#include "player/CColorSlider.h"
#include "player/DialogLayout.h"

namespace {

// The bar's template in dialog units and its controls' places in it.
const QSize kTemplateUnits(126, 13);
// Each slider is 30 units wide with a one-unit gap; the label starts after the third at 94.
const QRect kRedUnits(0, 0, 30, 13);
const QRect kGreenUnits(31, 0, 30, 13);
const QRect kBlueUnits(62, 0, 30, 13);
const QRect kLabelUnits(94, 2, 32, 8);
// What a screen reader calls the label; its description is the colour shown.
constexpr const char* kLabelName = "背景色";

// Two lower-case hex digits per component: 255, 128, 0 gives "ff8000"; a value above 255 would
// print more digits.
QString colorText(int red, int green, int blue) {
  return QString::asprintf("%02x%02x%02x", red, green, blue);
}

}  // namespace

CColorBar::CColorBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CColorBar"));
  // MakeSlider connects the signal before OnInitDialog sets any value, which is why the blockers
  // there are needed.
  m_sliderRed = MakeSlider(IDC_SLIDER_RED, "m_sliderRed", "赤");
  m_sliderGreen = MakeSlider(IDC_SLIDER_GREEN, "m_sliderGreen", "緑");
  m_sliderBlue = MakeSlider(IDC_SLIDER_BLUE, "m_sliderBlue", "青");
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("m_strColor"));
  m_label->setProperty("controlId", IDC_COLOR_LABEL);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_label->setAccessibleName(QString::fromUtf8(kLabelName));
  // Runs last because it touches all four controls.
  OnInitDialog();
}

CColorSlider* CColorBar::MakeSlider(int id, const char* name, const char* accessibleName) {
  auto* slider = new CColorSlider(this);
  slider->setObjectName(QLatin1String(name));
  slider->setAccessibleName(QString::fromUtf8(accessibleName));
  slider->setProperty("controlId", id);
  // Every movement, a drag's steps included; positions set by SetColor
  // change no signal.
  connect(slider, &QSlider::valueChanged, this, &CColorBar::OnHScroll);
  return slider;
}

bool CColorBar::OnInitDialog() {
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  const std::pair<CColorSlider*, QRgb> sliders[] = {{m_sliderRed, qRgb(255, 0, 0)},
                                                    {m_sliderGreen, qRgb(0, 255, 0)},
                                                    {m_sliderBlue, qRgb(0, 0, 255)}};
  const int components[] = {face.red(), face.green(), face.blue()};
  for (int i = 0; i < 3; ++i) {
    auto [slider, base] = sliders[i];
    // Without the blocker, setting red would reach OnHScroll and report a colour with green and
    // blue still at their old values.
    const QSignalBlocker quiet(slider);
    slider->setRange(0, 255);
    slider->setValue(components[i]);
    // Each slider's shades come from pure red, green or blue, so it shows the component it sets.
    slider->SetBaseColor(base);
  }
  m_strColor = colorText(face.red(), face.green(), face.blue());
  UpdateData(false);
  return true;
}

void CColorBar::OnHScroll() {
  // Only one slider moved, but all three are read to form the whole colour.
  SetColor(m_sliderRed->value(), m_sliderGreen->value(), m_sliderBlue->value(), false);
}

void CColorBar::SetColor(int red, int green, int blue, bool bMoveSliders) {
  if (bMoveSliders) {
    const std::pair<CColorSlider*, int> positions[] = {
        {m_sliderRed, red}, {m_sliderGreen, green}, {m_sliderBlue, blue}};
    for (auto [slider, position] : positions) {
      // Unblocked, each setValue would call OnHScroll and SetColor again with a mix of old and new
      // positions.
      const QSignalBlocker quiet(slider);
      slider->setValue(position);
    }
  }
  m_strColor = colorText(red, green, blue);
  UpdateData(false);
  // Emitted even when the colour did not change.
  emit colorChanged(red, green, blue);
}

void CColorBar::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    m_strColor = m_label->text();
  } else {
    m_label->setText(m_strColor);
    m_label->setAccessibleDescription(m_strColor);
  }
}

void CColorBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const std::pair<QWidget*, QRect> controls[] = {{m_sliderRed, kRedUnits},
                                                 {m_sliderGreen, kGreenUnits},
                                                 {m_sliderBlue, kBlueUnits},
                                                 {m_label, kLabelUnits}};
  for (const auto& [control, units] : controls) {
    // Recomputed on every resize, so the controls follow the bar's size from the 126 × 13
    // template.
    control->setGeometry(ScaleDialogRect(units, kTemplateUnits, size()));
  }
}
