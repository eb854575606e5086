// Feeds arbitrary bytes to the list-file record clamping and to everything
// the play list then does with a record: the name test, the date text, the
// sort keys and comparisons, and the decoding of its texts for display.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listfile/ListFile.h"
#include "playlist/PlayListEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PlayListEntry previous{};
  for (std::size_t offset = 0; offset + sizeof(PlayListEntry) <= size;
       offset += sizeof(PlayListEntry)) {
    PlayListEntry record;
    std::memcpy(&record, data + offset, sizeof record);
    listfile::ClampTextFields(record);
    (void)IsZyrName(EntryName(record));
    (void)EntryDateText(record);
    for (int column = 0; column < 3; ++column) (void)CompareEntries(record, previous, column);
    (void)DecodeEntryText(EntryName(record), PlayListEntry::kNameSize);
    (void)DecodeEntryText(EntryFolder(record), PlayListEntry::kFolderSize);
    previous = record;
  }
  return 0;
}
