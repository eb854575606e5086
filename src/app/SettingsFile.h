#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "app/CommandIds.h"
#include "app/WindowPlacement.h"

// What the settings file keeps between runs.
struct SettingsValues {
  WindowPlacement placement;
  std::array<QString, cmd::RECENT_FILE_COUNT> recentFiles;
  int jpegQuality = 50;
  QString jpegPath;
};

namespace settings {

// $XDG_CONFIG_HOME/Pelmora/Pelmora.ini (usually ~/.config/Pelmora/Pelmora.ini).
QString filePath();

// Applies the lines of a settings file to `values`: a setting the text does
// not mention, or gives an unreadable number for, keeps its value.
void parse(const QByteArray& text, SettingsValues& values);

// The whole file for `values`, in its fixed key order, lines ending in LF.
QByteArray format(const SettingsValues& values);

// Reads and parses the file; false (and `values` untouched) when it cannot be opened.
bool read(const QString& path, SettingsValues& values);

// Replaces the file as a whole, readable by its owner only; false on any failure.
bool write(const QString& path, const SettingsValues& values);

}  // namespace settings
