#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The size bar in the toolbar: one line with the size of the player window
// as the player view laid it out last.
class CSizeBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDC_SIZE_LABEL = 1008;

  explicit CSizeBar(QWidget* parent = nullptr);

  // false: shows m_strSize in the label; true: reads the label back.
  void UpdateData(bool saveAndValidate);
  // Shows a player window size in the "%3d x %3d" form.
  void ShowSize(int width, int height);

  QString m_strSize;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_label;
};
