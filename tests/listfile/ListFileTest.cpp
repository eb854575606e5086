/*
 * Tests listfile::read and listfile::write on real files in temporary folders. read hands each
 * whole record to a receiver that returns whether to go on, and its own result tells only whether
 * the file opened; readAll collects every record and passes that result back through an optional
 * pointer. write takes record pointers and is checked for byte-exact round trips, kept
 * permissions, writing into a locked folder and writing through a symbolic link.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ListFileFixture.h"
#include "listfile/ListFile.h"
#include "support/AsNobody.h"

namespace {

std::vector<PlayListEntry> readAll(const QString& path, bool* opened = nullptr) {
  std::vector<PlayListEntry> records;
  const bool result = listfile::read(path, [&](const PlayListEntry& record) {
    records.push_back(record);
    return true;
  });
  if (opened) *opened = result;
  return records;
}

}  // namespace

TEST(ListFile, TextFieldsEndWithinTheirWidthsAndAShortTailIsIgnored) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.orbl");
  // Full-width fields without a zero, then fields with bytes after their zero.
  const PlayListEntry full = rawRecord(QByteArray(59, 'a') + ".ZYRX", QByteArray(512, 'f'));
  const PlayListEntry junk =
      rawRecord(QByteArray("b.ZYR\0junk", 10), QByteArray("/m/\0junk", 8), -7, 999999);
  // The 404 trailing bytes make less than a whole record, so exactly two records come back.
  ASSERT_TRUE(writeFile(path, bytesOf({full, junk}) + QByteArray(404, 'x')));

  const std::vector<PlayListEntry> records = readAll(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(EntryName(records[0]), std::string(59, 'a') + ".ZYR");
  EXPECT_EQ(EntryFolder(records[0]), std::string(511, 'f'));
  // Bytes after a text's first zero are cleared, so the record equals one built from the short
  // texts; -7 and 999999 pass unchecked.
  EXPECT_EQ(bytesOf(records[1]), bytesOf(rawRecord("b.ZYR", "/m/", -7, 999999)))
      << "zero after each text; numbers as they are";
}

TEST(ListFile, FieldBytesAreKeptAsReadWhateverTheirEncoding) {
  const QByteArray anime = "\x83\x41\x83\x6a\x83\x81";  // アニメ in code page 932
  const std::vector<PlayListEntry> written{
      rawRecord(anime + ".ZYR", "C:\\" + anime + "\\"),
      rawRecord("caf\xe9.ZYR", "/m\xfcsic/"),       // Latin-1
      rawRecord("cut\xe3\x82.ZYR", "/\xe3\x82\xa2\xff/"),  // broken UTF-8
      rawRecord("\xfd\xfe.ZYR", "/" + anime + "/"),  // not code page 932 either
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("bytes.orbl");
  ASSERT_TRUE(writeFile(path, bytesOf(written)));

  const std::vector<PlayListEntry> records = readAll(path);
  // Bytes pass through read and write with no decoding, so every record comes back identical.
  EXPECT_EQ(bytesOf(records), bytesOf(written));
  ASSERT_TRUE(listfile::write(path, {&records[0], &records[1], &records[2], &records[3]}));
  EXPECT_EQ(readFile(path), bytesOf(written));
}

TEST(ListFile, OnlyAFileThatCannotBeOpenedFailsTheReading) {
  QTemporaryDir dir;
  // An empty file opens and yields no records; only a missing path or a folder fails.
  ASSERT_TRUE(writeFile(dir.filePath("empty.orbl"), {}));
  bool opened = false;
  EXPECT_TRUE(readAll(dir.filePath("empty.orbl"), &opened).empty());
  EXPECT_TRUE(opened);
  readAll(dir.filePath("missing.orbl"), &opened);
  EXPECT_FALSE(opened);
  readAll(dir.path(), &opened);
  EXPECT_FALSE(opened) << "a folder is no list file";
}

TEST(ListFile, ReceiverEndsTheReading) {
  QTemporaryDir dir;
  const QString path = dir.filePath("three.orbl");
  ASSERT_TRUE(writeFile(
      path, bytesOf({rawRecord("a.ZYR", "/"), rawRecord("b.ZYR", "/"), rawRecord("c.ZYR", "/")})));
  int received = 0;
  // The receiver returns false on its second call, so the third record is never delivered, and
  // read still reports success.
  EXPECT_TRUE(listfile::read(path, [&](const PlayListEntry&) { return ++received < 2; }));
  EXPECT_EQ(received, 2);
}

TEST(ListFile, WritingKeepsTheModeOfTheFileItReplaces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.orbl");
  ASSERT_TRUE(writeFile(path, "old"));
  // Owner read/write plus group read; afterwards the same bits must remain, with Qt also reporting
  // the user bits because the test process owns the file.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  const PlayListEntry entry = rawRecord("a.ZYR", "/m/");
  ASSERT_TRUE(listfile::write(path, {&entry, nullptr}));
  EXPECT_EQ(readFile(path), bytesOf(entry)) << "a row without an entry is skipped";
  EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                          QFile::WriteUser | QFile::ReadGroup);
  // A missing folder makes write fail rather than create it.
  EXPECT_FALSE(listfile::write(dir.filePath("no/such/folder/list.orbl"), {&entry}));
}

TEST(ListFile, ALockedFoldersWritableFileIsWrittenInPlace) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.orbl");
  ASSERT_TRUE(writeFile(path, "old"));
  // Folder 0755 and file 0666: once switched to nobody, the folder refuses new files while the
  // file itself stays writable, so write has to open it in place.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
  const PlayListEntry entry = rawRecord("a.ZYR", "/m/");
  bool written = false;
  bool newFileWritten = false;
  {
    const AsNobody nobody;
    // Without giving up root rights the folder would not be locked, so the test skips.
    if (!nobody.denies()) GTEST_SKIP() << "cannot give up root rights here";
    written = listfile::write(path, {&entry});
    newFileWritten = listfile::write(dir.filePath("new.orbl"), {&entry});
  }
  EXPECT_TRUE(written);
  EXPECT_EQ(readFile(path), bytesOf(entry));
  EXPECT_FALSE(newFileWritten) << "the folder takes no new file";
  // Hidden files are listed too, so no temporary file may be left beside the list.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.orbl"});
}

TEST(ListFile, ALinkIsWrittenThroughAndStaysALink) {
  QTemporaryDir linkDir;
  QTemporaryDir targetDir;
  const QString target = targetDir.filePath("real.orbl");
  const QString link = linkDir.filePath("list.orbl");
  ASSERT_TRUE(writeFile(target, "old"));
  ASSERT_TRUE(QFile::link(target, link));
  const PlayListEntry entry = rawRecord("a.ZYR", "/m/");
  // Writing through the link must change the target's contents, keep the link itself, and leave
  // only the target in its folder.
  ASSERT_TRUE(listfile::write(link, {&entry}));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readFile(target), bytesOf(entry));
  EXPECT_EQ(QDir(targetDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"real.orbl"});
}
