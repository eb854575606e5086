#pragma once

#include <QWidget>

// The player view: hosts the ZYR player control.
class CZyrForm : public QWidget {
  Q_OBJECT

 public:
  explicit CZyrForm(QWidget* parent = nullptr);
};
