#pragma once

#include <QObject>
#include <QString>

class CMainFrame;

// Test aid for driving the real program from outside with input events: Qt's
// child widgets are no X windows, so a driver cannot find a toolbar button or
// a play-list row by itself. When PELMORA_UI_MAP names a file, the main window
// writes into it, a few times a second, the screen rectangles of its panes,
// toolbar commands and play-list rows in view, as JSON. Without the variable
// nothing is created.
class UiMapProbe : public QObject {
 public:
  static constexpr const char* kVariable = "PELMORA_UI_MAP";

  static void installIfRequested(CMainFrame* frame);

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  UiMapProbe(CMainFrame* frame, QString path);
  QByteArray Describe() const;

  CMainFrame* m_frame;
  QString m_path;
  QByteArray m_written;
};
