/*
 * Walks a folder tree through directory file descriptors and reports files to a receiver that can
 * stop the walk. Inside folders only ZYR-named files are reported; a file passed directly to Walk
 * is reported whatever its name. Walk opens the root; EnterFolder reads one folder, and VisitEntry
 * sends each item to EnterSubfolder or AddFile, all sharing one folder string that grows and
 * shrinks in place. Folders already on the current walk path, excluded devices and excluded
 * folders are skipped. A stop flag checked between items, or a false from the receiver, ends the
 * walk and sets stopped.
 */
#include "playlist/FolderWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Asks only for the type and both times. STATX_BTIME may come back unset.
constexpr unsigned kStatusMask = STATX_TYPE | STATX_MTIME | STATX_BTIME;

bool readStatus(int folderFd, const char* path, struct statx* status) {
  return statx(folderFd, path, 0, kStatusMask, status) == 0;
}

// The creation time where the file system records one, else the last change.
std::time_t creationTime(const struct statx& status) {
  if (status.stx_mask & STATX_BTIME) return static_cast<std::time_t>(status.stx_btime.tv_sec);
  return static_cast<std::time_t>(status.stx_mtime.tv_sec);
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

FolderWalker::FolderWalker(EntryColor color, Receiver receiver)
    : FolderWalker([color, receiver = std::move(receiver)](
                       std::string_view folder, std::string_view name, EntryMoment moment) {
        PlayListEntry entry;
        // A file that MakeFileEntry rejects is skipped and the walk goes on; otherwise the
        // receiver's answer decides.
        return !MakeFileEntry(folder, name, moment, color, &entry) || receiver(entry);
      }) {}

FolderWalker::FolderWalker(FileReceiver receiver) : m_receiver(std::move(receiver)) {
  // Every walker starts with these exclusions; SetExcludedFolders replaces the whole list.
  SetExcludedFolders({"/proc", "/sys", "/dev"});
}

void FolderWalker::SetExcludedFolders(const std::vector<std::string>& paths) {
  m_excludedFolders.clear();
  m_excludedDevices.clear();
  struct stat root {};
  const bool haveRoot = stat("/", &root) == 0;
  for (const std::string& path : paths) {
    struct stat status {};
    // Paths that cannot be read, or are not folders, are dropped without notice.
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    struct stat parent {};
    const std::string parentPath = path + "/..";
    // A folder whose parent lies on another device is a mount point.
    const bool ownFileSystem =
        stat(parentPath.c_str(), &parent) == 0 && parent.st_dev != status.st_dev;
    // A mount point on a device other than the root's excludes that whole device wherever it
    // appears. Any other folder is excluded by device and inode alone.
    if (ownFileSystem && !(haveRoot && root.st_dev == status.st_dev)) {
      m_excludedDevices.push_back(status.st_dev);
    } else {
      m_excludedFolders.push_back({status.st_dev, status.st_ino});
    }
  }
}

WalkOutcome FolderWalker::Walk(const std::string& path) {
  m_outcome = {};
  m_walkPath.clear();
  struct statx status {};
  // An empty or unreadable path returns the zeroed outcome.
  if (path.empty() || !readStatus(AT_FDCWD, path.c_str(), &status)) return m_outcome;
  if (!S_ISDIR(status.stx_mode)) {
    const auto [folder, name] = SplitPath(path);
    // Here AddFile is called without the ZYR name test used inside folders.
    AddFile(folder, name, status);
    return m_outcome;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return m_outcome;
  std::string folder = path;
  // Folder strings end in '/', so "/music" becomes "/music/" and names append directly.
  if (folder.back() != '/') folder.push_back('/');
  EnterFolder(fd, folder);
  return m_outcome;
}

bool FolderWalker::EnterFolder(int folderFd, std::string& folder) {
  struct stat status {};
  // EnterFolder owns folderFd: every path closes it, either directly or through closedir.
  if (fstat(folderFd, &status) != 0) {
    close(folderFd);
    return true;
  }
  const FolderId id{status.st_dev, status.st_ino};
  // A folder already open higher up the walk, reached again through a link, is skipped, and this
  // ends cycles.
  const bool onWalkPath = std::find(m_walkPath.begin(), m_walkPath.end(), id) != m_walkPath.end();
  DIR* listing = (onWalkPath || IsExcluded(id)) ? nullptr : fdopendir(folderFd);
  if (!listing) {
    close(folderFd);
    return true;
  }
  m_walkPath.push_back(id);
  ++m_outcome.foldersRead;
  bool goOn = true;
  while (goOn && !StopAsked()) {
    const dirent* item = readdir(listing);
    if (!item) break;
    if (isDotOrDotDot(item->d_name)) continue;
    // Passes the listing's descriptor, so statx and openat resolve the name relative to this
    // folder.
    goOn = VisitEntry(dirfd(listing), item->d_name, item->d_type, folder);
  }
  m_walkPath.pop_back();
  closedir(listing);
  // False when a deeper call, the receiver or the stop flag ended the walk.
  return goOn && !m_outcome.stopped;
}

bool FolderWalker::VisitEntry(int folderFd, const char* name, unsigned char type,
                              std::string& folder) {
  if (type == DT_DIR) return EnterSubfolder(folderFd, name, folder);
  const bool zyr = IsZyrName(name);
  // Regular files and other known non-link types are skipped without a stat unless their name
  // matches.
  if (type != DT_LNK && type != DT_UNKNOWN && !zyr) return true;
  // A link (or an entry of unknown type) is what it leads to.
  struct statx status {};
  if (!readStatus(folderFd, name, &status)) return true;
  // A link to a folder is followed; the walk-path check stops any loop.
  if (S_ISDIR(status.stx_mode)) return EnterSubfolder(folderFd, name, folder);
  return zyr ? AddFile(folder, name, status) : true;
}

bool FolderWalker::EnterSubfolder(int parentFd, const char* name, std::string& folder) {
  const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const std::size_t length = folder.size();
  // The name and '/' are appended for the subtree and cut off afterwards, so the next sibling sees
  // the parent path again.
  folder.append(name).push_back('/');
  const bool goOn = EnterFolder(fd, folder);
  folder.resize(length);
  return goOn;
}

bool FolderWalker::AddFile(std::string_view folder, std::string_view name,
                           const struct statx& status) {
  // Names or folders too long for the entry's fixed buffers are not sent. Only ZYR names among
  // them are counted as left out.
  if (name.size() >= PlayListEntry::kNameSize || folder.size() >= PlayListEntry::kFolderSize) {
    if (IsZyrName(name)) ++m_outcome.leftOut;
    return true;
  }
  if (m_receiver(folder, name, MomentOf(creationTime(status)))) return true;
  m_outcome.stopped = true;
  return false;
}

bool FolderWalker::StopAsked() {
  // Once the flag is seen set, it is copied into stopped, and every later check returns true from
  // that copy.
  if (m_stop && m_stop->load(std::memory_order_relaxed)) m_outcome.stopped = true;
  return m_outcome.stopped;
}

bool FolderWalker::IsExcluded(const FolderId& id) const {
  return std::find(m_excludedDevices.begin(), m_excludedDevices.end(), id.device) !=
             m_excludedDevices.end() ||
         std::find(m_excludedFolders.begin(), m_excludedFolders.end(), id) !=
             m_excludedFolders.end();
}

EntryMoment FolderWalker::MomentOf(std::time_t moment) {
  // Files of one folder are mostly made within the same second.
  if (moment != m_lastTime) {
    // LocalMoment runs once per distinct second; repeats of the same second reuse the cached
    // result.
    m_lastTime = moment;
    m_lastMoment = LocalMoment(moment);
  }
  return m_lastMoment;
}
