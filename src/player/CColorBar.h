#pragma once

#include <QString>
#include <QWidget>

class CColorSlider;
class QLabel;

// The background-colour bar in the toolbar: red, green and blue sliders and
// a label with the colour in hexadecimal. Moving a slider sets the player's
// background, and with it the colour of the entry being shown.
class CColorBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDC_SLIDER_RED = 1003;
  static constexpr int IDC_SLIDER_GREEN = 1004;
  static constexpr int IDC_SLIDER_BLUE = 1005;
  static constexpr int IDC_COLOR_LABEL = 1006;

  explicit CColorBar(QWidget* parent = nullptr);

  // Shows the colour in the label and tells it as the player's background;
  // with bMoveSliders the sliders move to it as well (limited to 0..255).
  void SetColor(int red, int green, int blue, bool bMoveSliders);

  // false: shows m_strColor in the label; true: reads the label back.
  void UpdateData(bool saveAndValidate);

  CColorSlider* m_sliderBlue = nullptr;
  CColorSlider* m_sliderRed = nullptr;
  CColorSlider* m_sliderGreen = nullptr;
  QString m_strColor;

 signals:
  // The background colour set, by a slider or by SetColor.
  void colorChanged(int red, int green, int blue);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool OnInitDialog();
  void OnHScroll();
  CColorSlider* MakeSlider(int id, const char* name, const char* accessibleName);

  QLabel* m_label = nullptr;
};
