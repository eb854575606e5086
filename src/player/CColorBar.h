#pragma once

#include <QWidget>

// The background-colour bar in the toolbar: three colour sliders and the colour label.
class CColorBar : public QWidget {
  Q_OBJECT

 public:
  explicit CColorBar(QWidget* parent = nullptr);
};
