#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

// Start-up measurement: once a window of the program has painted for the
// first time, prints "painted" and ends the process at once. Header-only, so
// the reference programs and the benchmark's build of Pelmora use the very
// same probe; the program users get carries none.
class FirstPaintProbe : public QObject {
 public:
  // Watches every window of the application, which must exist.
  static void install() { QCoreApplication::instance()->installEventFilter(new FirstPaintProbe); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      m_seen = true;
      // Children paint in the same pass: report once it has been flushed.
      QTimer::singleShot(0, [] {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        _exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  FirstPaintProbe() : QObject(QCoreApplication::instance()) {}
  bool m_seen = false;
};
