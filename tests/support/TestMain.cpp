#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/CViewerApp.h"

// Every test program runs on the offscreen platform with a private settings
// folder, so no test ever touches the user's real settings.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir configHome;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  ::testing::InitGoogleTest(&argc, argv);
  CViewerApp app(argc, argv);
  return RUN_ALL_TESTS();
}
