/*
 * Makes files, folders and symlinks under a temporary root from raw byte paths, and throws when
 * one cannot be made. Paths are given back either as bytes or as a QString built by
 * localpath::fromBytes. Removal works on bytes, so that names which are not UTF-8 go as well.
 */
#include "support/TempTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <stdexcept>

#include "common/LocalPath.h"

TempTree::TempTree(std::initializer_list<QByteArray> entries) {
  if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
  add(entries);
}

TempTree::~TempTree() {
  // By bytes: QTemporaryDir removes by QString and leaves names that are
  // not UTF-8 behind.
  std::error_code ignored;
  std::filesystem::remove_all(bytes().toStdString(), ignored);
}

void TempTree::add(std::initializer_list<QByteArray> entries) {
  for (const QByteArray& entry : entries) {
    const QByteArray full = bytes(entry);
    // A trailing slash makes a folder, so an existing folder is an error, but an existing file is
    // not. Any other name is created empty and closed at once. If open fails, close(-1) is also
    // nonzero, so that case throws too.
    const int made = entry.endsWith('/')
                         ? ::mkdir(full.constData(), 0755)
                         : ::close(::open(full.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    if (made != 0) throw std::runtime_error("cannot make " + full.toStdString());
  }
}

void TempTree::link(const QByteArray& name, const QByteArray& target) {
  if (::symlink(target.constData(), bytes(name).constData()) != 0) {
    throw std::runtime_error("cannot link " + name.toStdString());
  }
}

void TempTree::removeFolder(const QByteArray& name) {
  QDir(localpath::fromBytes(bytes(name))).removeRecursively();
}

QByteArray TempTree::bytes(const QByteArray& relative) const {
  // The root is encoded with QFile::encodeName and raw names are appended to it as they are. An
  // empty relative path yields the root itself.
  const QByteArray root = QFile::encodeName(m_dir.path());
  return relative.isEmpty() ? root : root + '/' + relative;
}

QString TempTree::path(const QByteArray& relative) const {
  QByteArray full = bytes(relative);
  // A folder name such as "sub/" would keep its slash, so path("sub/") drops it and gives the
  // folder's plain path.
  if (full.endsWith('/')) full.chop(1);
  return localpath::fromBytes(full);
}
