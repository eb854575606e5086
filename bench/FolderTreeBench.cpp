// Expands a folder of 10,000 sub-folders and 90,000 ZYR files in the folder
// tree and compares the time with `find DIR -maxdepth 2 -printf ''` on the
// same folder, warm cache, best of several runs each.
//   folder_tree_bench [WORK_FOLDER]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "BenchReport.h"
#include "browser/CFolderTreeCtrl.h"
#include "browser/LocalFolder.h"

namespace {

// kFolders + kFiles is the child count the expanded item must show, which the exit code checks.
constexpr int kFolders = 10000;
constexpr int kFiles = 90000;
constexpr int kRuns = 5;
// Expanding may take at most twice as long as find on the same folder.
constexpr double kTargetRatio = 2.0;

// Fails at the first mkdir or open error, also when the folder already exists. The zero-padded
// numbers make name order match creation order.
bool makeBigFolder(const QByteArray& path) {
  if (::mkdir(path.constData(), 0755) != 0) return false;
  char name[64];
  for (int i = 0; i < kFolders; ++i) {
    std::snprintf(name, sizeof name, "/dir%05d", i);
    if (::mkdir((path + name).constData(), 0755) != 0) return false;
  }
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "/clip%05d.zyr", i);
    const int fd = ::open((path + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

// Runs prepare and then times run kRuns + 1 times, dropping the first timing, and returns the
// fastest of the other kRuns (5). The time prepare takes is not counted.
double bestSeconds(const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i <= kRuns; ++i) {  // the first run only warms the cache
    prepare();
    QElapsedTimer timer;
    timer.start();
    run();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (i > 0) best = std::min(best, seconds);
  }
  return best;
}

// Where the expansion's time goes: the same reading and sorting the tree
// does, timed piece by piece; the rest is making and laying out the items.
void printPhases(const QByteArray& path) {
  const LocalFolder folder(path);
  LocalFolder::Listing listing;
  // Each phase is timed alone as a best of runs, so the three need not add up to the expansion
  // time.
  const double read = bestSeconds([] {}, [&] { listing = folder.list(true); });
  const double sort = bestSeconds([] {}, [&] {
    // Each run sorts a fresh copy of the listing, so no run starts from the output of an earlier
    // run.
    LocalFolder::Listing copy = listing;
    CFolderTreeCtrl::SortStrings(copy.folders);
    CFolderTreeCtrl::SortStrings(copy.files);
  });
  const double probe = bestSeconds([] {}, [&] {
    for (const QByteArray& name : std::as_const(listing.folders)) {
      // One hasChildren probe per sub-folder, 10,000 in all.
      LocalFolder(folder, name).hasChildren(true);
    }
  });
  std::printf("  of which: read %.3f s, sort %.3f s, sub-folder probes %.3f s\n", read, sort,
              probe);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is chosen only when neither an X display nor a platform has been set.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const QString workFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
  // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder and its contents
  // when work goes out of scope.
  QTemporaryDir work(workFolder + QStringLiteral("/pelmora-tree-bench-XXXXXX"));
  const QString big = work.path() + QStringLiteral("/big");
  std::printf("creating %d folders and %d ZYR files in %s\n", kFolders, kFiles, qPrintable(big));
  if (!work.isValid() || !makeBigFolder(QFile::encodeName(big))) {
    std::fprintf(stderr, "cannot create the folder to read\n");
    return 1;
  }

  CFolderTreeCtrl tree;
  tree.resize(250, 600);
  tree.show();
  tree.DisplayTree(work.path(), true);
  // item is taken as the big folder, the only entry made in the work folder. A wrong pick shows up
  // as a child count other than kFolders + kFiles.
  QTreeWidgetItem* item = tree.topLevelItem(0)->child(0);
  const double expand = bestSeconds(
      [&] {
        // Collapsing before each run makes every timed run a full expansion.
        tree.collapseItem(item);
        QApplication::processEvents();
      },
      [&] {
        tree.expandItem(item);
        QApplication::processEvents();  // the view lays out the new rows
        // repaint paints at once rather than scheduling it, so painting the new rows falls inside
        // the timed span.
        tree.viewport()->repaint();
      });
  const int shown = item->childCount();

  // The empty -printf format keeps find from printing anything, so its time is mostly the reading
  // of the two levels.
  const QStringList findArgs{big, QStringLiteral("-maxdepth"), QStringLiteral("2"),
                             QStringLiteral("-printf"), QString()};
  const double find = bestSeconds([] {}, [&] {
    // execute waits for find to finish, so each timing also includes starting the process.
    QProcess::execute(QStringLiteral("find"), findArgs);
  });

  const double ratio = expand / find;
  std::printf("expand: %.3f s (%d items), find: %.3f s, ratio %.2f (target <= %.0f)\n", expand,
              shown, find, ratio, kTargetRatio);
  printPhases(QFile::encodeName(big));
  reportFigure("folder tree expand / find", ratio, "x", "<= 2", ratio <= kTargetRatio);
  // Exits with 1 whenever the item shows a different number of children than the folder holds,
  // even if the ratio was met.
  return shown == kFolders + kFiles ? 0 : 1;
}
