#include "support/TempConfig.h"

// Saves the previous XDG_CONFIG_HOME, points it at the temporary folder, and restores the saved
// value when destroyed.
TempConfig::TempConfig() : m_previous(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
}

TempConfig::~TempConfig() { qputenv("XDG_CONFIG_HOME", m_previous); }

QString TempConfig::settingsFile() const { return m_dir.path() + QStringLiteral("/Pelmora/Pelmora.ini"); }
