#pragma once

#include <QString>
#include <QStringList>

#include "zyr/format/Status.h"

// The procedurally drawn demo animations of `zyr sample`.
class SampleMaker {
 public:
  struct Sample {
    const char* name;         // also the file name without ".zyr" (UTF-8)
    const char* description;
    int width, height;
  };

  static const std::vector<Sample>& samples();
  static const Sample* find(const QString& name);

  // Draws the sample and writes it to `path`.
  static zyr::Status make(const Sample& sample, const QString& path);
  // Writes every sample into `folder` (created when missing).
  static zyr::Status makeAll(const QString& folder);
};
