#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "playlist/PlayListEntry.h"

// List files keep a play list: one 596-byte record per row, top row first,
// with no header, count or trailer. A record is a PlayListEntry byte for byte.
namespace listfile {

inline constexpr std::size_t LIST_ENTRY_SIZE = sizeof(PlayListEntry);

// Receives each record read; returns false to end the reading.
using RecordReceiver = std::function<bool(const PlayListEntry&)>;

// Hands over the records of the file in order. Each text field ends within
// its width and is zero after its end; its bytes are kept as they are, so a
// record names the same file after a save and a read whatever its encoding
// (names in code page 932 are decoded only where they are shown). A trailing
// piece shorter than a record is ignored.
// False only when the file cannot be opened or is a folder.
bool read(const QString& path, const RecordReceiver& receive);

// Writes the entries in order, every byte after the end of a text field as
// zero. An existing file is replaced only by the complete new one where its
// folder takes a new file (otherwise it is written in place, and a failure
// may leave it partly written); a symbolic link stays a link. False when
// anything fails.
bool write(const QString& path, const std::vector<const PlayListEntry*>& entries);

// Ends each text field within its width (a field without a zero gets one in
// its last byte) and zeroes the bytes after the end.
void ClampTextFields(PlayListEntry& record);

}  // namespace listfile
