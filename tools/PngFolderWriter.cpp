/*
 * Writes each frame to the next numbered PNG in one folder through QSaveFile, so a file only
 * appears once written completely. It also keeps the path list that discard() removes.
 */
#include "tools/PngFolderWriter.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>

PngFolderWriter::PngFolderWriter(QString folder, std::uint32_t frameCount) : m_folder(std::move(folder)) {
  // Digits come from the last index: 150000 frames end at 149999 and need 6; zero frames count as
  // "0", so 5 stay.
  m_digits = std::max(m_digits, int(QString::number(frameCount > 0 ? frameCount - 1 : 0).size()));
}

zyr::Status PngFolderWriter::begin() {
  if (QDir().mkpath(m_folder)) return zyr::Status::ok();
  return zyr::Status::fail("cannot create folder " + m_folder.toStdString());
}

zyr::Status PngFolderWriter::addFrame(const QImage& picture) {
  const QString path =
      QDir(m_folder).filePath(QStringLiteral("frame-%1.png").arg(m_next++, m_digits, 10, QLatin1Char('0')));
  QSaveFile file(path);
  QImageWriter writer(&file, "png");
  if (!file.open(QIODevice::WriteOnly) || !writer.write(picture))
    return zyr::Status::fail("cannot write " + path.toStdString() + ": " + writer.errorString().toStdString());
  // A short write while flushing (a full disk) must not pass for success.
  if (!file.flush() || !file.commit())
    return zyr::Status::fail("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
  m_written << path;
  return zyr::Status::ok();
}

void PngFolderWriter::discard() {
  // Only files this writer wrote are removed; the folder and other files stay.
  for (const QString& path : m_written) QFile::remove(path);
  m_written.clear();
}
