#pragma once

#include <QString>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>

// One play-list entry. The same 596 bytes are a record of a list file, so the
// layout is fixed: texts are zero-terminated bytes of the local 8-bit
// encoding, integers 32-bit signed little-endian.
struct PlayListEntry {
  static constexpr std::size_t kNameSize = 64;
  static constexpr std::size_t kFolderSize = 512;

  char name[kNameSize];
  char folder[kFolderSize];
  std::int32_t date;  // year * 10000 + month * 100 + day, local time
  std::int32_t time;  // hour * 10000 + minute * 100 + second
  std::int32_t red;
  std::int32_t green;
  std::int32_t blue;
};

// The record is written to and read from list files as it sits in memory.
static_assert(std::endian::native == std::endian::little,
              "list-file integers are little-endian and are stored as they sit in memory");
static_assert(std::is_standard_layout_v<PlayListEntry> &&
              std::is_trivially_copyable_v<PlayListEntry>);
static_assert(sizeof(PlayListEntry) == 596);
static_assert(offsetof(PlayListEntry, name) == 0);
static_assert(offsetof(PlayListEntry, folder) == 64);
static_assert(offsetof(PlayListEntry, date) == 576);
static_assert(offsetof(PlayListEntry, time) == 580);
static_assert(offsetof(PlayListEntry, red) == 584);
static_assert(offsetof(PlayListEntry, green) == 588);
static_assert(offsetof(PlayListEntry, blue) == 592);

// Colour components a new entry is given.
struct EntryColor {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The bytes of a text field up to its terminating zero, never past the field.
std::string_view FieldText(const char* field, std::size_t size);
inline std::string_view EntryName(const PlayListEntry& entry) {
  return FieldText(entry.name, PlayListEntry::kNameSize);
}
inline std::string_view EntryFolder(const PlayListEntry& entry) {
  return FieldText(entry.folder, PlayListEntry::kFolderSize);
}

// A name (or path) is a ZYR file when its last four bytes, ASCII upper-cased,
// are ".ZYR".
bool IsZyrName(std::string_view name);

// The column-1 text: "yy/mm/dd hh:mm:ss" by integer arithmetic on the fields,
// whatever values they hold.
std::string EntryDateText(const PlayListEntry& entry);

// The text a column sorts by: 0 name, 1 "%06d%06d" of date and time, 2 folder.
std::string EntrySortKey(const PlayListEntry& entry, int column);

// Orders two entries by a column's key as unsigned bytes; < 0, 0 or > 0.
int CompareEntries(const PlayListEntry& first, const PlayListEntry& second, int column);

// Date and time numbers of a moment in local time.
struct EntryMoment {
  std::int32_t date = 0;
  std::int32_t time = 0;
};
EntryMoment LocalMoment(std::time_t moment);

// A zero-filled entry for the file folder + name; false when either part does
// not fit its field (nothing is cut: a cut path would name another file).
bool MakeFileEntry(std::string_view folder, std::string_view name, EntryMoment moment,
                   EntryColor color, PlayListEntry* entry);

// Splits a path after its last '/': {folder with the separator, name}.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path);

// Text of a field for display: UTF-8, or Shift_JIS when the bytes are not
// valid UTF-8 (records written on Japanese Windows systems). At most `limit`
// bytes are taken, never half a character.
QString DecodeEntryText(std::string_view bytes, std::size_t limit);
