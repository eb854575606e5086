#include "browser/LocalFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "common/LocalPath.h"

namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// Large enough to read a big folder in few calls; a probe needs far less.
constexpr int kListBufferSize = 256 * 1024;
constexpr int kProbeBufferSize = 4096;

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

LocalFolder::LocalFolder(const QByteArray& path) : m_fd(::open(path.constData(), kOpenFlags)) {}

LocalFolder::LocalFolder(const LocalFolder& parent, const QByteArray& name)
    : m_fd(parent.isOpen() ? ::openat(parent.m_fd, name.constData(), kOpenFlags) : -1) {}

LocalFolder::~LocalFolder() {
  if (m_fd >= 0) ::close(m_fd);
}

// Calls visit(name, nameLength, kind) for every entry but "." and "..",
// until it returns false or the folder ends or fails to read.
template <typename Visit>
void LocalFolder::forEachEntry(char* buffer, int bufferSize, Visit&& visit) const {
  if (!isOpen()) return;
  ::lseek(m_fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t filled = ::getdents64(m_fd, buffer, static_cast<size_t>(bufferSize));
    if (filled <= 0) return;
    for (ssize_t offset = 0; offset < filled;) {
      dirent64 entry;
      std::memcpy(&entry, buffer + offset, offsetof(dirent64, d_name));
      const char* name = buffer + offset + offsetof(dirent64, d_name);
      offset += entry.d_reclen;
      if (isDotOrDotDot(name)) continue;
      const Kind kind = entry.d_type == DT_DIR                                   ? Kind::Folder
                        : (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) ? Kind::Unknown
                                                                                 : Kind::Other;
      if (!visit(name, kind)) return;
    }
  }
}

bool LocalFolder::isFolder(const char* name, Kind kind) const {
  if (kind != Kind::Unknown) return kind == Kind::Folder;
  // A link counts as what it points to; a broken or looping link is no folder.
  struct stat target {};
  return ::fstatat(m_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

LocalFolder::Listing LocalFolder::list(bool showFiles) const {
  Listing listing;
  std::vector<char> buffer(kListBufferSize);
  forEachEntry(buffer.data(), kListBufferSize, [&](const char* name, Kind kind) {
    const QByteArrayView nameView(name, static_cast<qsizetype>(std::strlen(name)));
    const bool zyr = showFiles && localpath::isZyrName(nameView);
    if (kind == Kind::Other && !zyr) return true;  // the common case needs no look
    if (isFolder(name, kind)) {
      listing.folders.append(nameView.toByteArray());
    } else if (zyr) {
      listing.files.append(nameView.toByteArray());
    }
    return true;
  });
  return listing;
}

bool LocalFolder::hasChildren(bool showFiles) const {
  bool found = false;
  std::array<char, kProbeBufferSize> buffer;
  forEachEntry(buffer.data(), kProbeBufferSize, [&](const char* name, Kind kind) {
    // A visible entry counts whether or not it is a folder: no need to look.
    const bool visibleCounts = showFiles && !localpath::isHiddenName(name);
    found = kind == Kind::Folder || visibleCounts || isFolder(name, kind);
    return !found;
  });
  return found;
}
