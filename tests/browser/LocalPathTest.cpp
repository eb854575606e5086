/*
 * Tests the byte-level path helpers in localpath and rootpaths.fromTable. The helpers are a stable
 * sort that ignores case for ASCII only, the ZYR suffix check, a lossless conversion between bytes
 * and QString with a separate readable display form, and path joining. fromTable turns a mount
 * table into the tree's top-level folders. bubbleSort serves as the reference order, and since it
 * only swaps a strictly smaller neighbour forward it is stable, so matching it checks both the
 * order and the stability.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "browser/RootPaths.h"
#include "common/LocalPath.h"

using namespace localpath;

namespace {

// The order the folder tree must reach, written the slow way: passes over
// neighbouring pairs, swapping when the first is greater, until none swaps.
void bubbleSort(QByteArrayList& strings) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (qsizetype i = 0; i + 1 < strings.size(); ++i) {
      // A strict less-than means equal strings never swap, which keeps their input order.
      if (lessNoCase(strings[i + 1], strings[i])) {
        strings.swapItemsAt(i, i + 1);
        swapped = true;
      }
    }
  }
}

}  // namespace

TEST(LocalPath, SortIsCaseInsensitiveForAsciiOnlyAndStable) {
  QByteArrayList names{"beta", "Alpha", "gamma"};
  sortNoCase(names);
  EXPECT_EQ(names, (QByteArrayList{"Alpha", "beta", "gamma"}));

  // Equal after upper-casing: input order stays. "_" sorts after letters, as
  // letters compare upper-cased. Non-ASCII letters are not folded: É (C3 89)
  // before é (C3 A9); a prefix sorts first.
  QByteArrayList mixed{"b", "a_", "B", "ab", "\xC3\xA9", "\xC3\x89", "a", "A"};
  // sortNoCase must keep "a" before "A" and "b" before "B", the order they had in the input.
  sortNoCase(mixed);
  EXPECT_EQ(mixed, (QByteArrayList{"a", "A", "ab", "a_", "b", "B", "\xC3\x89", "\xC3\xA9"}));
}

// The fixed seed 4 makes every round repeatable. Each round sorts up to 39 strings of 0 to 3
// bytes, empty strings included, drawn from both letter cases, '_', '.', a UTF-8 é and a lone 0xFF
// byte.
TEST(LocalPath, SortReachesTheOrderOfTheBubbleSort) {
  const char alphabet[] = "aAbB_.zZ\xC3\xA9\xFF";
  QRandomGenerator random(4);
  for (int round = 0; round < 50; ++round) {
    QByteArrayList strings;
    for (int n = random.bounded(40); n > 0; --n) {
      QByteArray s;
      for (int length = random.bounded(4); length > 0; --length) {
        // Taking sizeof alphabet minus 1 leaves out the terminating NUL.
        s += alphabet[random.bounded(static_cast<int>(sizeof alphabet) - 1)];
      }
      strings.append(s);
    }
    QByteArrayList expected = strings;
    bubbleSort(expected);
    sortNoCase(strings);
    ASSERT_EQ(strings, expected) << "round " << round;
  }
}

TEST(LocalPath, ZyrNameIsTheLastFourBytesUpperCased) {
  const struct {
    const char* name;
    bool zyr;
  } cases[] = {{"clip.zyr", true},   {"CLIP.ZYR", true},  {"clip.Zyr", true},
               {".zyr", true},       {"/a/b/m.ZYR", true}, {"\xE3\x83\x86.zyr", true},
               {"clip.zyr1", false}, {"zyr", false},      {"clip.zy", false},
               {"clipzyr", false},   {"", false}};
  // ".zyr" alone counts. "zyr" is shorter than four bytes and "" is empty, so both fail.
  for (const auto& c : cases) EXPECT_EQ(isZyrName(c.name), c.zyr) << c.name;
}

// fromBytes must be reversible for byte sequences that are not valid UTF-8, while a valid sequence
// still decodes to its ordinary character.
TEST(LocalPath, BytesRoundTripThroughTextEvenWhenNotUtf8) {
  const QByteArray cases[] = {
      "plain",           "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.zyr",  // テスト.zyr
      "\x83\x65\x83X\x83g.zyr",  // the same in Shift_JIS
      "bad\xFF\xFE",     "cut\xE3\x83",  // a sequence cut short
      "\xC0\x80",        "\xED\xA0\x80",  // overlong NUL, an encoded surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "/dir/\x80/x"};
  for (const QByteArray& bytes : cases) {
    EXPECT_EQ(toBytes(fromBytes(bytes)), bytes) << bytes.toHex().constData();
  }
  EXPECT_EQ(fromBytes("\xE3\x83\x86"), QString::fromUtf8("テ"));
}

// displayText decodes UTF-8 and also Shift_JIS bytes, and falls back to replacement characters for
// bytes in no encoding. Unlike fromBytes, it need not convert back to the same bytes.
TEST(LocalPath, DisplayTextIsReadable) {
  EXPECT_EQ(displayText("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"), QString::fromUtf8("テスト"));
  EXPECT_EQ(displayText("\x83\x65\x83X\x83g.zyr"), QString::fromUtf8("テスト.zyr"));
  const QString garbage = displayText("bad\xFF\xFE");
  EXPECT_TRUE(garbage.startsWith(QStringLiteral("bad")));
  EXPECT_TRUE(garbage.contains(QChar::ReplacementCharacter));
}

// childPath adds no second slash after "/", and lastComponent ignores a trailing slash.
TEST(LocalPath, PathPieces) {
  EXPECT_EQ(childPath("/", "etc"), "/etc");
  EXPECT_EQ(childPath("/home/ann", "a.zyr"), "/home/ann/a.zyr");
  EXPECT_EQ(lastComponent("/home/ann/"), "ann");
  EXPECT_EQ(lastComponent("/home/ann"), "ann");
  EXPECT_EQ(lastComponent("ann"), "ann");
}

TEST(RootPaths, RootHomeThenMountedVolumesEachOnce) {
  const QByteArray table =
      "/dev/vda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/ann/MY\\040DISK vfat rw 0 0\n"
      "/dev/sdc1 /run/media/ann/CARD exfat rw 0 0\n"
      "/dev/sdd1 /mnt ext4 rw 0 0\n"
      "/dev/sde1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sde1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sdf1 /mediaextra ext4 rw 0 0\n"
      "/dev/vda2 /boot ext4 rw 0 0\n";
  // The list holds "/" and home, then the mounts under /media, /run/media and /mnt, with "\040"
  // decoded to a space. Each appears once, and the mount table's own "/" adds nothing. /proc and
  // /boot are left out, and so is "/mediaextra", so a prefix must end at a path separator.
  EXPECT_EQ(rootpaths::fromTable("/home/ann", table),
            (QByteArrayList{"/", "/home/ann", "/media/ann/MY DISK", "/run/media/ann/CARD", "/mnt",
                            "/mnt/backup"}));
  // With home "/" and an empty table, only "/" remains.
  EXPECT_EQ(rootpaths::fromTable("/", ""), QByteArrayList{"/"});
}
