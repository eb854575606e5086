#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QScreen;
class QSplitter;

// One pane alone on a whole screen. The pane leaves its splitter while this
// window shows it and goes back to the same place, at the same sizes, when
// GiveBack() is called or the window goes; the window it came from is left
// as it was.
class CFullScreenWnd : public QWidget {
  Q_OBJECT

 public:
  CFullScreenWnd(QWidget* pane, QScreen* screen, QWidget* owner);
  ~CFullScreenWnd() override;

  // Puts the pane back into its splitter and hides this window.
  void GiveBack();

 signals:
  // Esc, or a request to close the window: the owner ends full screen.
  void leaveRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QWidget> m_pane;
  QPointer<QSplitter> m_splitter;
  int m_index = -1;
  QList<int> m_sizes;
};
