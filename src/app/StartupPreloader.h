#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Start-up work that fills process-wide caches, done on a helper thread while
// the main thread connects to the display and builds the window. fontconfig
// parses its configuration first, which needs no application object; Qt's
// font database follows once the application exists. The main thread finds
// both ready instead of building them before its first text.
class StartupPreloader {
 public:
  StartupPreloader();
  ~StartupPreloader();
  StartupPreloader(const StartupPreloader&) = delete;
  StartupPreloader& operator=(const StartupPreloader&) = delete;

  // The QGuiApplication now exists: the helper may fill Qt's font database.
  void applicationReady();
  // Waits for the helper. Call it before the application object is destroyed;
  // a helper still waiting for the application then ends without touching Qt.
  void wait();

 private:
  enum class Stage { WaitingForApplication, ApplicationReady, Cancelled };

  void run();
  void advance(Stage stage);

  std::mutex m_mutex;
  std::condition_variable m_stageChanged;
  Stage m_stage = Stage::WaitingForApplication;
  std::thread m_thread;
};
