#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "zyr/format/Status.h"

// Writes frames as PNG files frame-00000.png, frame-00001.png, ... into a
// folder, numbered with as many digits as the last frame needs (at least
// five). Each file is written whole or not at all; discard() removes what
// an unfinished export wrote.
class PngFolderWriter {
 public:
  PngFolderWriter(QString folder, std::uint32_t frameCount);

  zyr::Status begin();
  zyr::Status addFrame(const QImage& picture);
  void discard();

 private:
  QString m_folder;
  int m_digits = 5;
  std::uint32_t m_next = 0;
  QStringList m_written;
};
