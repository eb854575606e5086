/*
 * Tests the PlayListEntry record and the free functions around it: its byte layout, the date text
 * and sort key, key comparison, reading unterminated fields, building a file entry within the
 * field limits, splitting paths and decoding stored text. Entries come from makeEntry, which
 * zero-fills the record and then fills it through MakeFileEntry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "TreeFixture.h"
#include "playlist/PlayListEntry.h"

TEST(PlayListEntry, RecordBytesAreTheListFileLayout) {
  PlayListEntry entry = makeEntry("A.ZYR", "C:/anime/");
  unsigned char bytes[sizeof entry];
  std::memcpy(bytes, &entry, sizeof entry);
  // The name field starts at byte 0 and is padded with zeros up to byte 64, where the folder field
  // begins.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), std::string("A.ZYR\0", 6));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 64), 10), std::string("C:/anime/\0", 10));
  for (std::size_t i = 6; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The folder field runs to byte 576; bytes 576 to 583 are not checked here.
  for (std::size_t i = 74; i < 576; ++i) EXPECT_EQ(bytes[i], 0) << i;
  const unsigned char colour[] = {0xd4, 0, 0, 0, 0xd0, 0, 0, 0, 0xc8, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes + 584, colour, sizeof colour), 0);
}

TEST(PlayListEntry, DateTextAndSortKeyOfACreationMoment) {
  std::tm local{};
  local.tm_year = 2003 - 1900;
  // tm_mon counts from zero, so 3 is April; tm_isdst of -1 leaves the daylight-saving choice to
  // mktime.
  local.tm_mon = 3;
  local.tm_mday = 15;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_sec = 5;
  local.tm_isdst = -1;
  const EntryMoment moment = LocalMoment(std::mktime(&local));
  EXPECT_EQ(moment.date, 20030415);
  EXPECT_EQ(moment.time, 93005);

  const PlayListEntry morning = makeEntry("a.ZYR", "/m/", moment.date, moment.time);
  EXPECT_EQ(EntryDateText(morning), "03/04/15 09:30:05");
  // The column 1 key is the date followed by the time padded to six digits: "20030415" and
  // "093005".
  EXPECT_EQ(EntrySortKey(morning, 1), "20030415093005");
  // The leading zero of the time keeps 09:30:05 before 10:00:00 of that day.
  const PlayListEntry later = makeEntry("b.ZYR", "/m/", 20030415, 100000);
  EXPECT_LT(CompareEntries(morning, later, 1), 0);
  EXPECT_GT(CompareEntries(later, morning, 1), 0);

  // A damaged record still gives a text: whatever the arithmetic makes of it.
  const PlayListEntry damaged = makeEntry("c.ZYR", "/m/", -1, 1234567);
  // The expected text follows truncating integer division: date -1 gives 00, 00 and -1, and time
  // 1234567 gives 123, 45 and 67.
  EXPECT_EQ(EntryDateText(damaged), "00/00/-1 123:45:67");
}

TEST(PlayListEntry, ComparesKeysAsUnsignedCaseSensitiveBytes) {
  struct Case {
    const char* first;
    const char* second;
    int column;
    int sign;
  };
  const Case cases[] = {
      {"z.ZYR", "\xC3\xA9.ZYR", 0, -1},  // é (0xC3 ...) sorts after every ASCII byte
      {"B.ZYR", "a.ZYR", 0, -1},         // upper case before lower case
      {"a.ZYR", "a.ZYR1", 0, -1},        // the key that ends first comes first
      {"a.ZYR", "a.ZYR", 0, 0},         {"/m/", "/M/", 2, 1},
  };
  for (const Case& c : cases) {
    // Column 0 cases vary the name; the other columns vary the folder with a fixed name.
    const PlayListEntry first = c.column == 0 ? makeEntry(c.first) : makeEntry("x.ZYR", c.first);
    const PlayListEntry second = c.column == 0 ? makeEntry(c.second) : makeEntry("x.ZYR", c.second);
    const int order = CompareEntries(first, second, c.column);
    // Reduces any comparison result to -1, 0 or 1.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.first << " / " << c.second;
  }
}

TEST(PlayListEntry, FieldWithoutTerminatorIsReadToItsEndOnly) {
  PlayListEntry entry{};
  std::memset(entry.name, 'n', sizeof entry.name);
  std::memset(entry.folder, 'f', sizeof entry.folder);
  // A non-zero byte after the folder would lengthen the text if reading ran past the 512-byte
  // field.
  entry.date = 7;  // the byte after the folder field is not part of it
  EXPECT_EQ(EntryName(entry).size(), 64u);
  EXPECT_EQ(EntryFolder(entry).size(), 512u);
}

TEST(PlayListEntry, FileEntryFitsItsFieldsOrIsRefused) {
  PlayListEntry entry;
  // Filling with 0xAB shows that MakeFileEntry zero-fills the fields itself.
  std::memset(&entry, 0xAB, sizeof entry);
  ASSERT_TRUE(MakeFileEntry("/m/", std::string(63, 'n'), {20240102, 30405}, {1, 2, 3}, &entry));
  EXPECT_EQ(entry.name[63], '\0');
  EXPECT_EQ(entry.folder[3], '\0');
  EXPECT_EQ(entry.folder[511], '\0');  // zero-filled, not left over
  EXPECT_EQ(entry.date, 20240102);
  EXPECT_EQ(entry.time, 30405);
  EXPECT_EQ(entry.red, 1);
  EXPECT_EQ(entry.green, 2);
  EXPECT_EQ(entry.blue, 3);
  EXPECT_TRUE(MakeFileEntry(std::string(511, 'f'), "a.ZYR", {}, {}, &entry));
  // 63 name bytes plus a terminator fit the 64-byte field; 64 do not, just as a 512-byte folder
  // does not.
  EXPECT_FALSE(MakeFileEntry("/m/", std::string(64, 'n'), {}, {}, &entry));
  EXPECT_FALSE(MakeFileEntry(std::string(512, 'f'), "a.ZYR", {}, {}, &entry));
}

TEST(PlayListEntry, SplitsAPathAfterItsLastSeparator) {
  EXPECT_EQ(SplitPath("/a/b/x.ZYR"),
            std::make_pair(std::string_view("/a/b/"), std::string_view("x.ZYR")));
  // The folder keeps its trailing separator; with no separator the folder is empty.
  EXPECT_EQ(SplitPath("x.ZYR"), std::make_pair(std::string_view(), std::string_view("x.ZYR")));
}

TEST(PlayListEntry, DecodesUtf8OrShiftJisWithinTheByteLimit) {
  std::string hundredA;
  for (int i = 0; i < 100; ++i) hundredA += "\xE3\x81\x82";  // あ, three bytes each
  const QString cut = DecodeEntryText(hundredA, 259);
  // 100 characters of three bytes make 300; within the 259-byte limit 86 whole characters fit in
  // 258 bytes, while 87 would need 261.
  EXPECT_EQ(cut, QString(86, QChar(0x3042)));  // 258 bytes: never half a character
  EXPECT_EQ(DecodeEntryText("\x83\x65\x83\x58\x83\x67.ZYR", 259), QString::fromUtf8("テスト.ZYR"));
  // A three-byte limit keeps only the first two-byte pair.
  EXPECT_EQ(DecodeEntryText("\x83\x65\x83\x58", 3), QString::fromUtf8("テ"));
}
