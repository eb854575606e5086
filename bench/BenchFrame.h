#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/CMainFrame.h"
#include "app/CQtUserDialogs.h"
#include "listfile/CPelmoraDoc.h"

// What a benchmark with windows runs in: Qt's offscreen platform unless told
// otherwise, and a settings folder of its own. Made before the application.
struct BenchEnvironment {
  QTemporaryDir configHome;
  BenchEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  }
};

// A real main window, created, shown at 1000 x 700 and painted once, as a benchmark measures it.
struct BenchFrame {
  CQtUserDialogs dialogs;
  CPelmoraDoc document{dialogs};
  CMainFrame frame{&document, &dialogs};

  bool Create() {
    if (!frame.Create()) return false;
    frame.resize(1000, 700);
    frame.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return true;
  }
};
