#include "app/StartupPreloader.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

StartupPreloader::StartupPreloader() : m_thread([this] { run(); }) {}

StartupPreloader::~StartupPreloader() { wait(); }

void StartupPreloader::applicationReady() { advance(Stage::ApplicationReady); }

void StartupPreloader::wait() {
  advance(Stage::Cancelled);  // no effect once the application was announced
  if (m_thread.joinable()) m_thread.join();
}

void StartupPreloader::advance(Stage stage) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_stage != Stage::WaitingForApplication) return;
    m_stage = stage;
  }
  m_stageChanged.notify_one();
}

void StartupPreloader::run() {
  // Reading fontconfig's configuration files is the larger part of the first
  // text's cost. FcInit is safe to race: Qt's own call finds it done.
  FcInit();
  std::unique_lock lock(m_mutex);
  m_stageChanged.wait(lock, [this] { return m_stage != Stage::WaitingForApplication; });
  if (m_stage != Stage::ApplicationReady) return;
  lock.unlock();
  // The font database is shared by all threads and guarded by Qt; font
  // engines are per thread, so none is loaded here.
  QFontDatabase::families();
}
