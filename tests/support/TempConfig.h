#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points XDG_CONFIG_HOME at a fresh temporary folder for its lifetime.
class TempConfig {
 public:
  TempConfig();
  ~TempConfig();
  TempConfig(const TempConfig&) = delete;
  TempConfig& operator=(const TempConfig&) = delete;

  QString path() const { return m_dir.path(); }
  QString settingsFile() const;

 private:
  QTemporaryDir m_dir;
  QByteArray m_previous;
};
