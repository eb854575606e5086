#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;

// The quality row of the JPEG save dialog: a label that shows the value and a
// slider of 0 to 100. A value set from outside that range is shown and kept
// unchanged until the user moves the slider.
class CJpegQualityPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CJpegQualityPanel(QWidget* parent = nullptr);

  // Shows q in the label and on the slider (which keeps to its range) and stores q as given.
  void SetQuality(int q);

  QSlider* m_sliderQuality = nullptr;
  QLabel* m_labelQuality = nullptr;
  QString m_strQualityLabel;
  int m_nQuality = 0;

 private:
  void OnHScroll();
  void UpdateLabel();
};
