// Play-list speed on the offscreen platform with a real main frame:
//   - a walk adding 100,000 ZYR files in 1,000 folders, against
//     `find DIR -iname '*.zyr'` on the same tree (warm cache);
//   - the longest gap between two painted frames of the list during the walk;
//   - peak resident memory per row;
//   - sorting 100,000 rows by each column; deleting 50,000 selected rows.
// Usage: pelmora_add_bench [folders] [files-per-folder]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "BenchReport.h"
#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"

namespace {

// Peak resident memory so far, in KiB.
long peakResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

bool makeTree(const QString& root, int folders, int filesPerFolder) {
  unsigned seed = 12345;
  for (int folder = 0; folder < folders; ++folder) {
    const std::string path = QFile::encodeName(root).toStdString() + "/d" + std::to_string(folder);
    if (mkdir(path.c_str(), 0755) != 0) return false;
    for (int file = 0; file < filesPerFolder; ++file) {
      seed = seed * 1103515245u + 12345u;
      char name[64];
      std::snprintf(name, sizeof name, "/%08x%s", seed, (file % 7 == 0) ? ".zyr" : ".ZYR");
      const int fd = open((path + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      close(fd);
    }
  }
  return true;
}

double findSeconds(const QString& root) {
  QProcess find;
  find.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.zyr")});
  find.waitForFinished(-1);
  return clock.nsecsElapsed() / 1e9;
}

// Records when the list's viewport is painted.
class PaintClock : public QObject {
 public:
  explicit PaintClock(QWidget* viewport) { viewport->installEventFilter(this); }
  void start() {
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_frames = 0;
  }
  // The longest gap, counting the one from the last frame to now.
  double longestGapMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }
  int frames() const { return m_frames; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_clock.isValid()) {
      const qint64 now = m_clock.nsecsElapsed();
      m_longest = std::max(m_longest, now - m_last);
      m_last = now;
      ++m_frames;
    }
    return false;
  }

 private:
  QElapsedTimer m_clock;
  qint64 m_last = 0;
  qint64 m_longest = 0;
  int m_frames = 0;
};

double cpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

double timeSeconds(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const BenchEnvironment environment;
  CViewerApp app(argc, argv);
  const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int perFolder = argc > 2 ? std::atoi(argv[2]) : 100;
  const int files = folders * perFolder;

  QTemporaryDir tree;
  if (!tree.isValid() || !makeTree(tree.path(), folders, perFolder)) {
    std::fprintf(stderr, "could not build the test tree\n");
    return 1;
  }
  BenchFrame window;
  if (!window.Create()) return 1;
  CMainFrame& frame = window.frame;
  CListForm* list = frame.m_pListForm;
  QWidget* viewport = list->m_wndList->viewport();
  findSeconds(tree.path());  // warms the cache

  // A frame is asked for at the display's pace, as an animation would; the
  // gaps show how long the list goes without painting.
  PaintClock paints(viewport);
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, viewport, qOverload<>(&QWidget::update));
  repaint.start(16);
  const long peakBefore = peakResidentKiB();
  const double threadCpu0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double processCpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  paints.start();
  std::vector<double> walks{timeSeconds([&] { frame.AddPathToList(tree.path()); })};
  const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadCpu0;
  const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu0;
  const double longestGap = paints.longestGapMs();
  repaint.stop();
  const long peakAfter = peakResidentKiB();
  const int rows = list->GetItemCount();
  if (rows != files) {
    std::fprintf(stderr, "walk added %d rows, expected %d\n", rows, files);
    return 1;
  }
  const int frames = paints.frames();

  // Walk and find take turns, so that both meet the same load of the machine.
  std::vector<double> finds{findSeconds(tree.path())};
  for (int round = 0; round < 2; ++round) {
    for (int row = list->GetItemCount() - 1; row >= 0; --row) list->DeleteEntry(row);
    QCoreApplication::processEvents();
    walks.push_back(timeSeconds([&] { frame.AddPathToList(tree.path()); }));
    finds.push_back(findSeconds(tree.path()));
  }
  std::sort(walks.begin(), walks.end());
  std::sort(finds.begin(), finds.end());
  const double walk = walks[1];
  const double find = finds[1];
  std::printf(
      "walk of %d files in %d folders: %.3f s (median of 3; first walk: %.3f s cpu on the "
      "user-interface thread, %.3f s in all), find: %.3f s (median of 3)\n",
      files, folders, walk, threadCpu, processCpu, find);
  reportFigure("walk/find ratio", walk / find, "", "<= 3", walk / find <= 3);
  std::printf("%d frames painted during the first walk\n", frames);
  reportFigure("longest paint gap during walk", longestGap, "ms", "<= 100", longestGap <= 100);
  const double perRow = (peakAfter - peakBefore) / static_cast<double>(rows);
  reportFigure("peak resident memory growth per row", perRow, "KiB", "<= 1.5", perRow <= 1.5);

  const char* columnNames[] = {"name", "date", "folder"};
  for (int column = 0; column < 3; ++column) {
    const double sort = timeSeconds([&] {
      list->SortByColumn(column);
      QCoreApplication::processEvents();  // the view lays out and paints the sorted rows
    });
    reportFigure(std::string("sort ") + std::to_string(rows) + " rows by " + columnNames[column],
                 sort, "s", "<= 0.3", sort <= 0.3);
  }

  for (int row = 0; row < rows; row += 2) list->SetItemSelected(row, true);
  QCoreApplication::processEvents();
  const double remove = timeSeconds([&] {
    list->DeleteEntry(-1);
    QCoreApplication::processEvents();
  });
  if (list->GetItemCount() != rows / 2) {
    std::fprintf(stderr, "delete left %d rows\n", list->GetItemCount());
    return 1;
  }
  reportFigure(
      "delete " + std::to_string((rows + 1) / 2) + " selected rows of " + std::to_string(rows),
      remove, "s", "<= 0.3", remove <= 0.3);
  return 0;
}
