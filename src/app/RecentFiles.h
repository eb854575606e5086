#pragma once

#include <QString>
#include <array>

#include "app/CommandIds.h"

using RecentFileSlots = std::array<QString, cmd::RECENT_FILE_COUNT>;

// Puts `path` in slot 0. The filled slots that followed move back one place,
// an equal path (compared exactly, case-sensitively) drops out of its old
// place, and the walk stops at the first empty slot, so slots after a gap
// keep what they held.
void pushRecentFile(RecentFileSlots& recent, const QString& path);

// True when every slot is empty.
bool noRecentFiles(const RecentFileSlots& recent);
