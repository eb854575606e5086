#pragma once

#include <QWidget>

// The play-list pane.
class CListForm : public QWidget {
  Q_OBJECT

 public:
  explicit CListForm(QWidget* parent = nullptr);
};
