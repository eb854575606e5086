#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

// Start-up measurement: once the watched window has painted for the first
// time, prints "painted" and ends the process at once. Header-only, so the
// minimal reference program of the start-up benchmark uses the very same probe.
class FirstPaintProbe : public QObject {
 public:
  static constexpr const char* kVariable = "PELMORA_EXIT_AFTER_FIRST_PAINT";

  // Watches `window` when the environment asks for the measurement.
  static void installIfRequested(QWidget* window) {
    if (qEnvironmentVariableIsSet(kVariable)) window->installEventFilter(new FirstPaintProbe(window));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_seen) {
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
  explicit FirstPaintProbe(QObject* parent) : QObject(parent) {}
  bool m_seen = false;
};
