#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "app/StartupPreloader.h"

// The helper must end in both cases: a start-up that fails before announcing
// the application would otherwise hang on exit.
TEST(StartupPreloader, EndsWhetherOrNotTheApplicationWasAnnounced) {
  {
    StartupPreloader preloader;
    preloader.wait();
    preloader.wait();  // a second wait is harmless
  }
  {
    StartupPreloader preloader;
    preloader.applicationReady();
    preloader.wait();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
  }
  StartupPreloader leftToTheDestructor;
}
