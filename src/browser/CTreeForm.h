#pragma once

#include <QString>
#include <QWidget>

// The folder pane: the folder tree and the path selected last.
class CTreeForm : public QWidget {
  Q_OBJECT

 public:
  explicit CTreeForm(QWidget* parent = nullptr);

  QString m_strSelectedPath;
};
