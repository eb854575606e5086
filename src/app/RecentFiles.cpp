/*
 * Keeps recent paths newest first in a fixed array of slots.
 */
#include "app/RecentFiles.h"

#include <algorithm>

void pushRecentFile(RecentFileSlots& recent, const QString& path) {
  // The copy is read while the slots are overwritten. Pushing B onto [A,B,C] gives [B,A,C].
  const RecentFileSlots previous = recent;
  recent[0] = path;
  std::size_t next = 1;
  for (const QString& old : previous) {
    if (next >= recent.size() || old.isEmpty()) break;
    if (old == path) continue;
    recent[next++] = old;
  }
}

bool noRecentFiles(const RecentFileSlots& recent) {
  return std::all_of(recent.begin(), recent.end(), [](const QString& s) { return s.isEmpty(); });
}
