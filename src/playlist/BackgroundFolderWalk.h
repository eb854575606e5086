#pragma once

#include <string>

#include "playlist/FolderWalker.h"

// Runs a FolderWalker on a helper thread, so that reading folders and file
// status overlaps with adding rows, and hands every entry, in walk order, to
// the receiver on the calling thread. Only file-system reads happen on the
// helper thread; the walk reads ahead by a bounded number of entries.
class BackgroundFolderWalk {
 public:
  explicit BackgroundFolderWalk(EntryColor color);

  // Returns when the walk is done or the receiver returned false; the helper
  // thread has ended by then.
  WalkOutcome Run(const std::string& path, const FolderWalker::Receiver& receiver);

 private:
  EntryColor m_color;
};
