#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The folder tree's top level on Linux, in place of drive letters: the file
// system root, the user's home folder, then each mounted removable or
// external volume (mount points under /media, /run/media and /mnt), in the
// order of the mount table, each once.
namespace rootpaths {

// `mountTable` holds lines in the format of /proc/self/mounts.
QByteArrayList fromTable(const QByteArray& home, const QByteArray& mountTable);

// The same for this process: $HOME (or the password database) and
// /proc/self/mounts; without a readable mount table, the root and home only.
QByteArrayList forThisSystem();

}  // namespace rootpaths
