#pragma once

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"
#include "playlist/PlayListEntry.h"

// A temporary folder to build small trees of files, folders and links in.
class TreeFixture {
 public:
  QString path(const QString& relative = QString()) const {
    return relative.isEmpty() ? m_root.path() : m_root.path() + QLatin1Char('/') + relative;
  }
  std::string bytes(const QString& relative = QString()) const {
    return QFile::encodeName(path(relative)).toStdString();
  }
  // Creates an empty file, and the folders on its way.
  QString file(const QString& relative) const {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile created(full);
    created.open(QIODevice::WriteOnly);
    return full;
  }
  QString folder(const QString& relative) const {
    QDir().mkpath(path(relative));
    return path(relative);
  }
  bool link(const QString& target, const QString& relative) const {
    return QFile::link(target, path(relative));
  }

 private:
  QTemporaryDir m_root;
};

// An entry as list files and the walk make them: zero-filled, then the fields.
inline PlayListEntry makeEntry(const std::string& name, const std::string& folder = "/m/",
                               int date = 20240101, int time = 120000) {
  PlayListEntry entry{};
  MakeFileEntry(folder, name, {date, time}, {212, 208, 200}, &entry);
  return entry;
}

// Rows appended reach the view a moment later; waits until it shows them all.
inline bool waitForRows(const CListForm& list) {
  return QTest::qWaitFor(
      [&list] { return list.m_wndList->model()->rowCount() == list.GetItemCount(); }, 2000);
}
