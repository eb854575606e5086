#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "playlist/BackgroundFolderWalk.h"
#include "playlist/FolderWalker.h"
#include "support/AsNobody.h"

namespace {

// Full paths (folder + name) of the entries a walk delivers, in order.
struct Walked {
  std::vector<std::string> paths;
  std::vector<PlayListEntry> entries;
  WalkOutcome outcome;
};

Walked walk(const std::string& path, const std::vector<std::string>* excluded = nullptr) {
  Walked result;
  FolderWalker walker({212, 208, 200}, [&result](const PlayListEntry& entry) {
    result.paths.push_back(std::string(EntryFolder(entry)) + std::string(EntryName(entry)));
    result.entries.push_back(entry);
    return true;
  });
  if (excluded) walker.SetExcludedFolders(*excluded);
  result.outcome = walker.Walk(path);
  return result;
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

TEST(FolderWalker, AddsTheZyrFilesOfAFolderAndItsSubfolders) {
  TreeFixture tree;
  tree.file("m/x.ZYR");
  tree.file("m/y.txt");
  tree.file("m/s/z.zyr");
  tree.folder("m/s/t.ZYR");  // a folder, whatever its name
  tree.file("m/.hidden/h.ZYR");
  const std::string m = tree.bytes("m");
  for (const std::string& path : {m, m + "/"}) {
    const Walked walked = walk(path);
    EXPECT_EQ(sorted(walked.paths),
              (std::vector<std::string>{m + "/.hidden/h.ZYR", m + "/s/z.zyr", m + "/x.ZYR"}))
        << path;
    EXPECT_EQ(walked.outcome.leftOut, 0);
  }
  const Walked walked = walk(m);
  for (const PlayListEntry& entry : walked.entries) {
    EXPECT_EQ(entry.red, 212);
    EXPECT_EQ(entry.green, 208);
    EXPECT_EQ(entry.blue, 200);
  }
}

TEST(FolderWalker, ASubfolderIsWalkedWhereItIsMet) {
  TreeFixture tree;
  for (const char* name : {"m/a.ZYR", "m/b.ZYR", "m/s/c.ZYR", "m/s/d.ZYR", "m/s/u/e.ZYR"}) {
    tree.file(QString::fromLatin1(name));
  }
  const std::vector<std::string> paths = walk(tree.bytes("m")).paths;
  ASSERT_EQ(paths.size(), 5u);
  // Depth first: the three files under s come one after the other.
  auto position = [&paths, &tree](const char* name) {
    return std::find(paths.begin(), paths.end(), tree.bytes(QString::fromLatin1(name))) -
           paths.begin();
  };
  const std::vector<long> under{position("m/s/c.ZYR"), position("m/s/d.ZYR"),
                                position("m/s/u/e.ZYR")};
  EXPECT_EQ(
      *std::max_element(under.begin(), under.end()) - *std::min_element(under.begin(), under.end()),
      2);
}

TEST(FolderWalker, APathNamingAFileGivesThatFileWithoutATest) {
  TreeFixture tree;
  tree.file("m/clip.ZYR");
  tree.file("m/notes.txt");
  EXPECT_EQ(walk(tree.bytes("m/clip.ZYR")).paths,
            std::vector<std::string>{tree.bytes("m/clip.ZYR")});
  // The extension test is the play list's: the walk hands the file on.
  EXPECT_EQ(walk(tree.bytes("m/notes.txt")).paths,
            std::vector<std::string>{tree.bytes("m/notes.txt")});
  EXPECT_TRUE(walk("").paths.empty());
  EXPECT_TRUE(walk(tree.bytes("m/missing.ZYR")).paths.empty());
  EXPECT_TRUE(walk(tree.bytes("m/clip.ZYR/")).paths.empty());
}

TEST(FolderWalker, LinksBackIntoTheWalkAreNotFollowedOthersAre) {
  TreeFixture tree;
  tree.file("m/x.ZYR");
  tree.file("m/s/z.ZYR");
  tree.file("other/w.ZYR");
  ASSERT_TRUE(tree.link(tree.path("m"), "m/s/up"));
  ASSERT_TRUE(tree.link(QStringLiteral("."), "m/s/here"));
  ASSERT_TRUE(tree.link(tree.path("other"), "m/s/away"));
  ASSERT_TRUE(tree.link(tree.path("m/x.ZYR"), "m/s/alias.ZYR"));
  ASSERT_TRUE(tree.link(tree.path("gone"), "m/s/broken.ZYR"));
  const std::string m = tree.bytes("m");
  EXPECT_EQ(sorted(walk(m).paths),
            (std::vector<std::string>{m + "/s/alias.ZYR", m + "/s/away/w.ZYR", m + "/s/z.ZYR",
                                      m + "/x.ZYR"}));
}

TEST(FolderWalker, ExcludedFoldersAreNotEnteredEvenThroughLinks) {
  TreeFixture tree;
  tree.file("m/x.ZYR");
  tree.file("m/skip/y.ZYR");
  ASSERT_TRUE(tree.link(tree.path("m/skip"), "m/alias"));
  const std::vector<std::string> excluded{tree.bytes("m/skip")};
  EXPECT_EQ(walk(tree.bytes("m"), &excluded).paths,
            std::vector<std::string>{tree.bytes("m/x.ZYR")});
  EXPECT_TRUE(walk(tree.bytes("m/skip"), &excluded).paths.empty());
}

TEST(FolderWalker, FilesTooLongForTheirFieldsAreCountedNotAdded) {
  TreeFixture tree;
  const QString fits = QString(59, QLatin1Char('a')) + QStringLiteral(".ZYR");     // 63 bytes
  const QString tooLong = QString(60, QLatin1Char('b')) + QStringLiteral(".zyr");  // 64 bytes
  tree.file(QStringLiteral("m/") + fits);
  tree.file(QStringLiteral("m/") + tooLong);
  tree.file(QStringLiteral("m/") + QString(70, QLatin1Char('c')) + QStringLiteral(".txt"));
  // A folder part of 512 bytes: the root, then folders to make up the rest.
  QString deep = QStringLiteral("m");
  const int rootLength = static_cast<int>(tree.bytes().size()) + 1;
  while (rootLength + deep.size() + 1 < 512) {
    deep += QLatin1Char('/') +
            QString(std::min<qsizetype>(200, 512 - rootLength - deep.size() - 2), QLatin1Char('d'));
  }
  ASSERT_EQ(rootLength + deep.size() + 1, 512);
  tree.file(deep + QStringLiteral("/deep.ZYR"));

  const Walked walked = walk(tree.bytes("m"));
  EXPECT_EQ(walked.paths, std::vector<std::string>{tree.bytes(QStringLiteral("m/") + fits)});
  EXPECT_EQ(walked.outcome.leftOut, 2);
  EXPECT_EQ(walk(tree.bytes(QStringLiteral("m/") + tooLong)).outcome.leftOut, 1);
}

TEST(FolderWalker, CreationTimeIsTheBirthTimeWhereRecorded) {
  TreeFixture tree;
  const std::string file = QFile::encodeName(tree.file("old.ZYR")).toStdString();
  const timespec times[2] = {{1050391805, 0}, {1050391805, 0}};  // 2003-04-15 07:30:05 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  struct statx status {};
  ASSERT_EQ(statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &status), 0);
  const std::time_t expected =
      (status.stx_mask & STATX_BTIME) ? status.stx_btime.tv_sec : 1050391805;
  const Walked walked = walk(file);
  ASSERT_EQ(walked.entries.size(), 1u);
  EXPECT_EQ(walked.entries[0].date, LocalMoment(expected).date);
  EXPECT_EQ(walked.entries[0].time, LocalMoment(expected).time);
}

TEST(FolderWalker, StopsWhenTheReceiverSaysSo) {
  TreeFixture tree;
  for (int i = 0; i < 10; ++i) tree.file(QStringLiteral("m/s%1/f.ZYR").arg(i));
  int received = 0;
  FolderWalker walker({}, [&received](const PlayListEntry&) { return ++received < 3; });
  EXPECT_TRUE(walker.Walk(tree.bytes("m")).stopped);
  EXPECT_EQ(received, 3);
}

// The stop flag, set from any thread, is seen before the next folder entry:
// here by a receiver that itself asks to go on.
TEST(FolderWalker, StopFlagEndsTheWalkBeforeTheNextEntry) {
  TreeFixture tree;
  for (int i = 0; i < 10; ++i) {
    tree.file(QStringLiteral("m/s%1/f.ZYR").arg(i));
    for (int other = 0; other < 5; ++other) tree.file(QStringLiteral("m/s%1/o%2.txt").arg(i).arg(other));
  }
  std::atomic<bool> stop = false;
  int received = 0;
  FolderWalker walker({}, [&](const PlayListEntry&) {
    stop = true;
    return ++received > 0;
  });
  walker.SetStopFlag(&stop);
  WalkOutcome outcome = walker.Walk(tree.bytes("m"));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(outcome.foldersRead, 2) << "m and the folder of the file found";

  outcome = walker.Walk(tree.bytes("m"));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(received, 1) << "a walk stopped before it began reads no entry";
}

// A folder the user may not read, and a path that is not there: passed
// over, and the walk goes on with the rest.
TEST(FolderWalker, UnreadableAndMissingFoldersArePassedOver) {
  TreeFixture tree;
  for (const char* name : {"m/locked/a.ZYR", "m/locked/sub/b.ZYR", "m/open/c.ZYR"}) tree.file(QString::fromLatin1(name));
  for (const char* folder : {"", "m", "m/open"}) ASSERT_EQ(chmod(tree.bytes(QString::fromLatin1(folder)).c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree.bytes("m/locked").c_str(), 0), 0);
  Walked walked, missing;
  bool denied = false;
  {
    const AsNobody nobody;
    denied = nobody.denies();
    if (denied) {
      walked = walk(tree.bytes("m"));
      missing = walk(tree.bytes("m/gone"));
    }
  }
  chmod(tree.bytes("m/locked").c_str(), 0755);
  if (!denied) GTEST_SKIP() << "cannot give up root rights here";
  EXPECT_EQ(walked.paths, std::vector<std::string>{tree.bytes("m/open/c.ZYR")});
  EXPECT_FALSE(walked.outcome.stopped);
  EXPECT_TRUE(missing.paths.empty());
}

// Files, a link's target and a whole folder deleted from the receiver, after
// the listings named them: the walk passes over what is gone and goes on
// with exactly what is left.
TEST(FolderWalker, FilesThatVanishDuringTheWalkArePassedOver) {
  TreeFixture tree;
  std::vector<std::string> all;
  for (int i = 0; i < 20; ++i) all.push_back(QFile::encodeName(tree.file(QStringLiteral("m/f%1.ZYR").arg(i))).toStdString());
  for (int i = 0; i < 5; ++i) all.push_back(QFile::encodeName(tree.file(QStringLiteral("m/s/g%1.ZYR").arg(i))).toStdString());
  ASSERT_TRUE(tree.link(tree.path("m/f0.ZYR"), "m/link.ZYR"));
  all.push_back(tree.bytes("m/link.ZYR"));  // at an odd place: the link stays, its target goes
  std::vector<std::string> received;
  FolderWalker walker({}, [&](const PlayListEntry& entry) {
    received.push_back(std::string(EntryFolder(entry)) + std::string(EntryName(entry)));
    if (received.size() == 1) {
      for (std::size_t i = 0; i < all.size(); i += 2)
        if (all[i] != received.front()) unlink(all[i].c_str());
      QDir(tree.path("m/s")).removeRecursively();
    }
    return true;
  });
  EXPECT_FALSE(walker.Walk(tree.bytes("m")).stopped);
  std::vector<std::string> left{received.front()};
  for (const std::string& path : all)
    if (path != received.front() && access(path.c_str(), F_OK) == 0) left.push_back(path);
  EXPECT_EQ(sorted(received), sorted(left));
  EXPECT_LT(left.size(), all.size() / 2 + 2);
}

// The helper thread changes nothing but the timing: same entries, same order,
// and a receiver that stops ends the helper too.
TEST(BackgroundFolderWalk, DeliversTheWalkInItsOrderAndStopsOnRequest) {
  TreeFixture tree;
  for (int folder = 0; folder < 20; ++folder) {
    for (int file = 0; file < 30; ++file)
      tree.file(QStringLiteral("m/d%1/f%2.ZYR").arg(folder).arg(file));
  }
  tree.file(QStringLiteral("m/") + QString(70, QLatin1Char('x')) + QStringLiteral(".ZYR"));
  const Walked direct = walk(tree.bytes("m"));

  std::vector<std::string> paths;
  BackgroundFolderWalk background({212, 208, 200});
  const WalkOutcome outcome = background.Run(tree.bytes("m"), [&paths](const PlayListEntry& entry) {
    paths.push_back(std::string(EntryFolder(entry)) + std::string(EntryName(entry)));
    return true;
  });
  EXPECT_EQ(paths, direct.paths);
  EXPECT_EQ(outcome.leftOut, 1);
  EXPECT_FALSE(outcome.stopped);

  int received = 0;
  const WalkOutcome stopped = background.Run(
      tree.bytes("m"), [&received](const PlayListEntry&) { return ++received < 100; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(received, 100);
}

// Folders without ZYR files deliver nothing for a while: the waiting thread
// gets its idle calls meanwhile, and can end the walk from one.
// The walk stops where it is, not when the tree is read: a stopped walk has
// read only a small part of a large tree without ZYR files.
TEST(BackgroundFolderWalk, WaitingThreadIsCalledWhileNoFilesComeAndCanStop) {
  TreeFixture tree;
  constexpr int kFolders = 20000;
  const std::string root = tree.bytes(QStringLiteral("m"));
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  for (int folder = 0; folder < kFolders; ++folder) {
    ASSERT_EQ(mkdir((root + "/d" + std::to_string(folder)).c_str(), 0755), 0);
  }
  int idleCalls = 0;
  int received = 0;
  BackgroundFolderWalk background({});
  const WalkOutcome outcome = background.Run(
      tree.bytes("m"), [&received](const PlayListEntry&) { return ++received > 0; },
      [&idleCalls] { return ++idleCalls < 1; });
  EXPECT_EQ(idleCalls, 1);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(received, 0);
  EXPECT_LT(outcome.foldersRead, kFolders / 2);
}
