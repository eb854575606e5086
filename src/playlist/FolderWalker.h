#pragma once

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/PlayListEntry.h"

struct statx;

// How a walk went.
struct WalkOutcome {
  int leftOut = 0;       // ZYR files whose name or folder does not fit an entry
  bool stopped = false;  // the receiver, or the stop flag, ended the walk
  int foldersRead = 0;   // folders whose listing was read, wholly or in part
};

// Turns a path into play-list entries: the file it names, or every ZYR file
// in the folder it names and in all folders below, depth first in the order
// the file system lists them. A folder already on the way down (reached again
// through a link) is not entered again, nor are the kernel's /proc, /sys and
// /dev. Unreadable paths and folders are passed over.
class FolderWalker {
 public:
  // Receives each entry; returns false to end the walk.
  using Receiver = std::function<bool(const PlayListEntry&)>;
  // Receives each file that fits an entry: its folder (ending in '/'), its
  // name and its creation moment; returns false to end the walk.
  using FileReceiver =
      std::function<bool(std::string_view folder, std::string_view name, EntryMoment moment)>;

  FolderWalker(EntryColor color, Receiver receiver);
  explicit FolderWalker(FileReceiver receiver);

  // Folders the walk never enters; a folder that is the root of a file system
  // of its own keeps out that whole file system.
  void SetExcludedFolders(const std::vector<std::string>& paths);

  // A flag another thread may set: the walk then ends before the next
  // folder entry it reads, so a stop is seen in folders without ZYR files too.
  void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

  WalkOutcome Walk(const std::string& path);

 private:
  struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
  };

  bool EnterFolder(int folderFd, std::string& folder);
  bool EnterSubfolder(int parentFd, const char* name, std::string& folder);
  bool VisitEntry(int folderFd, const char* name, unsigned char type, std::string& folder);
  bool AddFile(std::string_view folder, std::string_view name, const struct statx& status);
  bool IsExcluded(const FolderId& id) const;
  bool StopAsked();
  EntryMoment MomentOf(std::time_t moment);

  FileReceiver m_receiver;
  const std::atomic<bool>* m_stop = nullptr;
  std::vector<FolderId> m_walkPath;
  std::vector<FolderId> m_excludedFolders;
  std::vector<dev_t> m_excludedDevices;
  WalkOutcome m_outcome;
  std::time_t m_lastTime = -1;
  EntryMoment m_lastMoment;
};
