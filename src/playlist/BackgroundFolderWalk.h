#pragma once

#include <functional>
#include <string>

#include "playlist/FolderWalker.h"

// Runs a FolderWalker on a helper thread, so that reading folders and file
// status overlaps with adding rows, and hands every entry, in walk order, to
// the receiver on the calling thread. Only file-system reads happen on the
// helper thread; the walk reads ahead by a bounded number of files.
class BackgroundFolderWalk {
 public:
  // Called on the calling thread while it waits for the helper, every few
  // milliseconds; returns false to end the walk.
  using Idle = std::function<bool()>;

  explicit BackgroundFolderWalk(EntryColor color);

  // Returns when the walk is done or the receiver or `idle` returned false;
  // the helper thread has ended by then.
  WalkOutcome Run(const std::string& path, const FolderWalker::Receiver& receiver,
                  const Idle& idle = {});

 private:
  EntryColor m_color;
};
