#pragma once

#include <QWidget>

// The size bar in the toolbar: the size of the player window.
class CSizeBar : public QWidget {
  Q_OBJECT

 public:
  explicit CSizeBar(QWidget* parent = nullptr);
};
