#pragma once

#include <QCoreApplication>

#include "app/CMainFrame.h"
#include "app/CQtUserDialogs.h"
#include "listfile/CPelmoraDoc.h"

// A real main window, created, registered as the application's main window,
// shown at 1000 x 700 and painted once, as a benchmark measures it.
struct BenchFrame {
  CPelmoraDoc document;
  CQtUserDialogs dialogs;
  CMainFrame frame{&document, &dialogs};

  bool Create() {
    if (!frame.Create()) return false;
    CMainFrame::setMainWindow(&frame);
    frame.resize(1000, 700);
    frame.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return true;
  }
};
