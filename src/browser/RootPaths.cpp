/*
 * Builds the folder tree's top level: the root, then the home folder, then every mount point from
 * a /proc/self/mounts-style table that is one of the volume folders or lies under one. Mount
 * points are unescaped before the check, and empty or repeated paths are dropped. forThisSystem
 * supplies the live home folder and mount table to fromTable, which does all the parsing and so
 * can be fed any text.
 */
#include "browser/RootPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>

namespace rootpaths {

namespace {

constexpr const char* kVolumeFolders[] = {"/media", "/run/media", "/mnt"};

// The mount table writes space, tab, newline and backslash as \ooo.
QByteArray unescapeMountPoint(QByteArrayView field) {
  QByteArray path;
  for (qsizetype i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
    // Only a backslash followed by three octal digits is decoded, so "a\040b" becomes "a b"; a
    // shorter or non-octal tail is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
        isOctal(i + 3)) {
      path += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

bool isVolumeMountPoint(QByteArrayView path) {
  for (const char* folder : kVolumeFolders) {
    const QByteArrayView prefix(folder);
    // The match must end at a "/" boundary, so "/mnt" and "/mnt/usb" match but "/mntx" does not.
    if (path == prefix || (path.startsWith(prefix) && path.size() > prefix.size() &&
                           path[prefix.size()] == '/')) {
      return true;
    }
  }
  return false;
}

void appendOnce(QByteArrayList& paths, const QByteArray& path) {
  if (!path.isEmpty() && !paths.contains(path)) paths.append(path);
}

QByteArray homeFolder() {
  QByteArray home = qgetenv("HOME");
  if (home.isEmpty()) {
    if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
  }
  while (home.size() > 1 && home.endsWith('/')) home.chop(1);
  return home;
}

}  // namespace

QByteArrayList fromTable(const QByteArray& home, const QByteArray& mountTable) {
  QByteArrayList paths{QByteArrayLiteral("/")};
  appendOnce(paths, home);
  for (const QByteArray& line : mountTable.split('\n')) {
    // simplified() collapses runs of whitespace, so field 1 is the mount point; escaped spaces
    // inside it survive as \040.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    const QByteArray mountPoint = unescapeMountPoint(fields[1]);
    if (isVolumeMountPoint(mountPoint)) appendOnce(paths, mountPoint);
  }
  return paths;
}

QByteArrayList forThisSystem() {
  QFile table(QStringLiteral("/proc/self/mounts"));
  // The table is a virtual file of unknown size: read it to its end.
  const QByteArray text = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
  return fromTable(homeFolder(), text);
}

}  // namespace rootpaths
