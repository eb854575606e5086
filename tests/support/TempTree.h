#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

// A temporary folder tree for folder-browser tests. Entries are named by raw
// bytes relative to the root, so names that are not UTF-8 can be made; a
// name ending in "/" is a folder, any other a file.
class TempTree {
 public:
  explicit TempTree(std::initializer_list<QByteArray> entries = {});
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  void add(std::initializer_list<QByteArray> entries);
  void link(const QByteArray& name, const QByteArray& target);
  void removeFolder(const QByteArray& name);

  QByteArray bytes(const QByteArray& relative = {}) const;
  // The path as the tree reports it: its root, "/", then the relative path.
  QString path(const QByteArray& relative = {}) const;

 private:
  QTemporaryDir m_dir;
};
