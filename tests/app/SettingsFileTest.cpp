/*
 * Tests the settings text format through parse and format round trips, the settings file on disk,
 * window placement on screens and the recent-file list. The helper parsed lays text over a
 * starting set of values, so any key the text lacks keeps its default (jpegQuality 50, empty
 * path). format writes keys in a fixed order, stops the recent files at the first empty slot and
 * leaves out any path that could not be read back, while parse reads lines in pieces of at most
 * 511 bytes. normalRectOf and placeOnScreens turn the saved rectangle into a usable window, and
 * pushRecentFile keeps eight paths, newest first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/RecentFiles.h"
#include "app/ScreenPlacement.h"
#include "app/SettingsFile.h"

namespace {

// values is taken by copy so a caller can pass a starting set; with the default argument, every
// field the text does not set keeps its default.
SettingsValues parsed(const QByteArray& text, SettingsValues values = {}) {
  settings::parse(text, values);
  return values;
}

}  // namespace

// The lone RecentFile3 goes to slot 3 with slots 0 to 2 left empty, and format then writes no
// recent file at all because slot 0 is already the first gap.
TEST(SettingsFile, RecentFileAloneFillsItsSlotAndIsNotWrittenBehindAGap) {
  const SettingsValues values = parsed("RecentFile3=C:\\lists\\a.orbl\n");
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(values.recentFiles[static_cast<std::size_t>(slot)],
              slot == 3 ? QStringLiteral("C:\\lists\\a.orbl") : QString());
  }
  EXPECT_FALSE(settings::format(values).contains("RecentFile"));
}

// Each case is a file text and the path and quality expected after parsing it from defaults, so 50
// and an empty path mean the line was refused.
TEST(SettingsFile, LineRules) {
  struct Case {
    const char* text;
    QString jpegPath;
    int jpegQuality;
  };
  // In the next-to-last case, none of the four lines counts: a key must start the line, match in
  // case and be followed directly by "=".
  const Case cases[] = {
      {"JpegSavePath=C:\\x=y.jpg\n", "C:\\x=y.jpg", 50},      // only the first "=" splits
      {"JpegSavePath=/last/line", "/last/line", 50},         // no line end at the end of file
      {"JpegSavePath=/crlf.jpg\r\n", "/crlf.jpg", 50},       // CR LF accepted
      {"JpegCompLevel=10\nJpegCompLevel=20\n", "", 20},      // the last value wins
      {"JpegCompLevel=  -42abc\n", "", -42},                 // blanks skipped, digits up to junk
      {"JpegCompLevel=+7\n", "", 7},
      {"JpegCompLevel=abc\n", "", 50},                       // not a number: value kept
      {"JpegCompLevel=\n", "", 50},
      {"JpegCompLevel=99999999999\n", "", 2147483647},       // saturates like a 32-bit long
      {"=JpegCompLevel=1\njpegcomplevel=2\n JpegCompLevel=3\nJpegCompLevel 4\n", "", 50},
      {"JpegSavePath=\n", "", 50},
  };
  // Every case starts from fresh defaults, and the failing text is printed with the mismatch.
  for (const Case& c : cases) {
    const SettingsValues values = parsed(c.text);
    EXPECT_EQ(values.jpegPath, c.jpegPath) << c.text;
    EXPECT_EQ(values.jpegQuality, c.jpegQuality) << c.text;
  }
}

// The 511 junk bytes fill one piece, so "JpegCompLevel=7" begins the next piece and is parsed as
// its own line. For the 600-byte value, the first piece holds the 13 bytes of "JpegSavePath=" and
// 498 value bytes, and the 102 bytes left over form a line with no "=", which is refused.
TEST(SettingsFile, LongLinesArriveInPiecesOf511Bytes) {
  const QByteArray junk(511, 'x');
  EXPECT_EQ(parsed(junk + "JpegCompLevel=7\n").jpegQuality, 7) << "the tail is a line of its own";
  const QByteArray value(600, 'a');
  EXPECT_EQ(parsed("JpegSavePath=" + value + "\n").jpegPath,
            QString(511 - 13, QLatin1Char('a')));
}

// RecentFile8 is past slots 0 to 7 and is ignored. ShowCmd 3 and ShowCmd 2 both come back as 1.
TEST(SettingsFile, PlacementFieldsAndShowState) {
  const SettingsValues values = parsed(
      "WinLength=5\nWinFlags=2\nShowCmd=3\nMinPositionX=1\nMinPositionY=2\nMaxPositionX=3\n"
      "MaxPositionY=4\nNormalPositionT=10\nNormalPositionB=410\nNormalPositionR=620\n"
      "NormalPositionL=20\nRecentFile8=/ignored\n");
  EXPECT_EQ(values.placement.length, 5);
  EXPECT_EQ(values.placement.flags, 2);
  EXPECT_EQ(values.placement.showCmd, 1) << "never starts maximized";
  EXPECT_EQ(values.placement.ptMinPosition.y, 2);
  EXPECT_EQ(values.placement.ptMaxPosition.x, 3);
  EXPECT_EQ(values.placement.rcNormalPosition.top, 10);
  EXPECT_EQ(values.placement.rcNormalPosition.left, 20);
  // The rectangle fields are left 20, top 10, right 620, bottom 410, which gives a width of 600
  // and a height of 400.
  EXPECT_EQ(normalRectOf(values.placement), QRect(20, 10, 600, 400));
  for (const QString& slot : values.recentFiles) EXPECT_TRUE(slot.isEmpty());
  EXPECT_EQ(parsed("ShowCmd=2\n").placement.showCmd, 1);
}

TEST(SettingsFile, WritesKeysInOrderWithRecentFilesUpToTheFirstGap) {
  SettingsValues values;
  values.placement.showCmd = 3;
  values.placement.rcNormalPosition = {20, 10, 620, 410};
  values.recentFiles = {"/a.orbl", "/b.orbl", "", "/d.orbl"};
  values.jpegQuality = 75;
  // The untouched defaults show in the output: WinLength 44, WinFlags 0 and -1 for every min and
  // max position. Slot 2 is empty, so /d.orbl is not written, and JpegSavePath is left out while
  // the path is empty.
  EXPECT_EQ(settings::format(values),
            "WinLength=44\nWinFlags=0\nShowCmd=3\nMinPositionX=-1\nMinPositionY=-1\n"
            "MaxPositionX=-1\nMaxPositionY=-1\nNormalPositionT=10\nNormalPositionB=410\n"
            "NormalPositionR=620\nNormalPositionL=20\nRecentFile0=/a.orbl\nRecentFile1=/b.orbl\n"
            "JpegCompLevel=75\n");
  // A set path is written last as UTF-8 and reads back equal.
  values.jpegPath = QString::fromUtf8("/写真/x.jpg");
  EXPECT_TRUE(settings::format(values).endsWith("JpegSavePath=/写真/x.jpg\n"));
  EXPECT_EQ(parsed(settings::format(values)).jpegPath, values.jpegPath);
}

// A path holding LF or CR would split into extra lines that set other keys, and a path longer than
// one piece would come back cut, so format leaves such paths out. The recent list closes up, so
// the next path takes slot 0, and no planted key reaches the values.
TEST(SettingsFile, APathThatCouldNotBeReadBackIsNotWritten) {
  const QString tooLong = QLatin1Char('/') + QString(600, QLatin1Char('a'));
  for (const QString& path : {QStringLiteral("/tmp/a\nRecentFile0=/planted"),
                              QStringLiteral("/x\rJpegCompLevel=1"), tooLong}) {
    SettingsValues values;
    values.jpegPath = path;
    values.recentFiles[0] = path;
    values.recentFiles[1] = QStringLiteral("/kept.orbl");
    const SettingsValues back = parsed(settings::format(values));
    EXPECT_TRUE(back.jpegPath.isEmpty()) << path.size();
    EXPECT_EQ(back.recentFiles[0], QStringLiteral("/kept.orbl")) << "the next path moves up";
    EXPECT_EQ(back.jpegQuality, 50);
  }
  SettingsValues longest;
  // "JpegSavePath=" (13 bytes) plus a 497-byte path makes 510 bytes, which with the line feed
  // still fits one 511-byte piece.
  longest.jpegPath = QLatin1Char('/') + QString(496, QLatin1Char('a'));  // a 510-byte line
  EXPECT_EQ(parsed(settings::format(longest)).jpegPath, longest.jpegPath);
}

// Path bytes that are not UTF-8 survive parse and format unchanged. right compares only the tail
// because JpegSavePath is the last key written.
TEST(SettingsFile, PathBytesThatAreNotUtf8RoundTrip) {
  const QByteArray bytes("JpegSavePath=/shots/\x82\xa0\xff.jpg\n");
  EXPECT_EQ(settings::format(parsed(bytes)).right(bytes.size()), bytes);
}

// write creates the missing Pelmora folder and leaves the file with no group or other permission
// bits (mask 0077). read returns false for a file that does not exist.
TEST(SettingsFile, WriteIsWholeAndPrivateAndReadRoundTrips) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Pelmora/Pelmora.ini");
  SettingsValues values;
  values.recentFiles[0] = QStringLiteral("/lists/a.orbl");
  values.jpegPath = QStringLiteral("/shots/a.jpg");
  ASSERT_TRUE(settings::write(path, values));
  EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << "readable by the owner only";
  SettingsValues back;
  ASSERT_TRUE(settings::read(path, back));
  EXPECT_EQ(back.recentFiles[0], values.recentFiles[0]);
  EXPECT_EQ(back.jpegPath, values.jpegPath);
  EXPECT_FALSE(settings::read(dir.path() + QStringLiteral("/missing.ini"), back));
}

// A plain file named Pelmora stops the folder from being made, so write must return false.
TEST(SettingsFile, WriteFailsCleanlyWhenTheFolderCannotBeMade) {
  QTemporaryDir dir;
  QFile blocker(dir.path() + QStringLiteral("/Pelmora"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  blocker.close();
  EXPECT_FALSE(settings::write(dir.path() + QStringLiteral("/Pelmora/Pelmora.ini"), {}));
}

// A window that overlaps any screen stays where it is. One fully off screen at x 5000 moves to x
// 2400, so its right edge meets the second screen's right edge at 3200. One that overlaps no
// screen and is larger than the first screen comes back as exactly the first screen.
TEST(ScreenPlacement, OffScreenWindowMovesOntoTheNearestScreen) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  EXPECT_EQ(placeOnScreens(QRect(100, 100, 800, 600), screens), QRect(100, 100, 800, 600));
  EXPECT_EQ(placeOnScreens(QRect(1800, 900, 800, 600), screens), QRect(1800, 900, 800, 600))
      << "partly visible stays";
  EXPECT_EQ(placeOnScreens(QRect(5000, 100, 800, 600), screens), QRect(2400, 100, 800, 600));
  EXPECT_EQ(placeOnScreens(QRect(-3000, -3000, 4000, 2000), screens), QRect(0, 0, 1920, 1080));
}

// Rect holds left, top, right, bottom. The cases are zero width, right before left, and a width
// from INT_MIN to INT_MAX that does not fit in 32 bits, and normalRectOf returns no rectangle for
// each.
TEST(ScreenPlacement, DegenerateRectanglesAreRefused) {
  WindowPlacement placement;
  for (const WindowPlacement::Rect rect :
       {WindowPlacement::Rect{0, 0, 0, 100}, WindowPlacement::Rect{10, 10, 5, 20},
        WindowPlacement::Rect{-2147483647 - 1, 0, 2147483647, 100}}) {
    placement.rcNormalPosition = rect;
    EXPECT_FALSE(normalRectOf(placement).has_value());
  }
}

// Pushing a path already in the list moves it to slot 0 with no duplicate. The ninth push drops
// /l1, the oldest. Paths are compared with case. With a gap, the shift stops at the first empty
// slot, so "A" fills it and "C" stays in slot 2.
TEST(RecentFiles, PushMovesToTheFrontAndKeepsEight) {
  RecentFileSlots recent;
  pushRecentFile(recent, "A");
  pushRecentFile(recent, "B");
  pushRecentFile(recent, "A");
  EXPECT_EQ(recent[0], "A");
  EXPECT_EQ(recent[1], "B");
  EXPECT_TRUE(recent[2].isEmpty());

  RecentFileSlots nine;
  for (int i = 1; i <= 9; ++i) pushRecentFile(nine, QStringLiteral("/l%1.orbl").arg(i));
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(nine[static_cast<std::size_t>(slot)], QStringLiteral("/l%1.orbl").arg(9 - slot));
  }

  RecentFileSlots cased;
  pushRecentFile(cased, "/A.orbl");
  pushRecentFile(cased, "/a.orbl");
  EXPECT_EQ(cased[1], "/A.orbl") << "paths differing in case are two paths";

  RecentFileSlots gap{"A", "", "C"};
  pushRecentFile(gap, "B");
  EXPECT_EQ(gap, (RecentFileSlots{"B", "A", "C"})) << "slots after a gap keep their paths";
}
