/*
 * Builds raw play-list records and moves them to and from files for the list-file tests. rawRecord
 * fills a value-initialized PlayListEntry with the given text bytes, date and time and fixed
 * colour values; bytesOf takes a record's exact memory image, and writeFile and readFile move
 * plain bytes with QFile.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

#include "playlist/PlayListEntry.h"

// A record with the given field bytes, copied as they are (a field of its
// full width gets no terminating zero); everything else zero.
inline PlayListEntry rawRecord(const QByteArray& name, const QByteArray& folder,
                               std::int32_t date = 20240102, std::int32_t time = 30405) {
  PlayListEntry record{};
  // The copy is capped at the field's size, so longer input is cut and input of exactly the
  // field's width leaves no zero after it; shorter input keeps the zeros from
  // value-initialization.
  std::memcpy(record.name, name.constData(),
              std::min<std::size_t>(static_cast<std::size_t>(name.size()), sizeof record.name));
  std::memcpy(record.folder, folder.constData(),
              std::min<std::size_t>(static_cast<std::size_t>(folder.size()), sizeof record.folder));
  record.date = date;
  record.time = time;
  record.red = 212;
  record.green = 208;
  record.blue = 200;
  return record;
}

inline QByteArray bytesOf(const PlayListEntry& record) {
  // The struct's memory as it lies, so comparing two records' bytes compares every field at once.
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

inline QByteArray bytesOf(const std::vector<PlayListEntry>& records) {
  QByteArray bytes;
  for (const PlayListEntry& record : records) bytes += bytesOf(record);
  return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // True only when every byte is written; an empty array gives an empty file.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, just like an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
