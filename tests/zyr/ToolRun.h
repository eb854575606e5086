#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

// One run of the real `zyr` program: its exit status and what it printed.
struct ToolRun {
  int status = -1;
  QString out, err;

  // Runs `zyr args`, with `input` on its standard input.
  static ToolRun of(const QStringList& args, const QByteArray& input = {});
};

// The frames of a ZYR file as pictures (Format_ARGB32) with their durations;
// empty when it cannot be read.
struct ZyrFrames {
  std::vector<QImage> pictures;
  std::vector<int> durations;

  static ZyrFrames read(const QString& path);
};
