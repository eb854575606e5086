/*
 * Turns a command-line argument into a StartPath. absolutePath anchors a relative argument at the
 * current folder. examineStartPath then opens the path and fstats it to choose a kind.
 * unreadableMessage gathers the arguments that ended as Unreadable into one message.
 */
#include "app/StartPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <climits>

#include "app/OpenPaths.h"
#include "common/LocalPath.h"
#include "resources/CommandTable.h"

namespace {

// For example, "../a.orbl" typed in "/home/x/sub" becomes "/home/x/a.orbl". If getcwd fails, such
// as when the folder is longer than PATH_MAX, the argument comes back unchanged and still
// relative.
QString absolutePath(const QString& argument) {
  if (argument.startsWith(QLatin1Char('/'))) return QDir::cleanPath(argument);
  char folder[PATH_MAX];
  if (!::getcwd(folder, sizeof folder)) return argument;
  return QDir::cleanPath(localpath::fromBytes(folder) + QLatin1Char('/') + argument);
}

}  // namespace

StartPath examineStartPath(const QString& argument) {
  if (argument.isEmpty()) return {};
  // The kind starts as Unreadable, so each early return below reports the path as unreadable.
  StartPath start{StartPath::Kind::Unreadable, absolutePath(argument)};
  const QByteArray bytes = localpath::toBytes(start.path);
  // Opened, not just looked at, so that a file or folder without read
  // permission counts as unreadable; non-blocking, so that a pipe never waits.
  const int fd = ::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return start;
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  ::close(fd);
  if (!known) return start;
  // The folder test comes first, so a folder whose name ends in ".orbl" is walked rather than read
  // as a list.
  if (S_ISDIR(status.st_mode) || localpath::isZyrName(bytes)) {
    start.kind = StartPath::Kind::Walk;
  } else if (openpaths::isListFileName(start.path)) {
    start.kind = StartPath::Kind::ListFile;
  } else {
    start.kind = StartPath::Kind::OtherFile;
  }
  return start;
}

QString unreadableMessage(const QList<StartPath>& starts) {
  QString text = QString::fromUtf8(res::kCannotOpenFile);
  for (const StartPath& start : starts) {
    if (start.kind != StartPath::Kind::Unreadable) continue;
    // Only Unreadable entries are added, one per line after the warning. With none, the text is
    // the warning alone.
    text += QLatin1Char('\n') + localpath::displayText(localpath::toBytes(start.path));
  }
  return text;
}
