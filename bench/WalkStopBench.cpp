// How soon a walk ends once the window closes: a real main frame walks a tree
// of 200,000 entries holding only a handful of ZYR files, the window is
// closed in the middle of the walk, and the time from the close to the end
// of the process is taken. The reference, measured in the same run, is the
// same close with no walk running.
//   walk_stop_bench [rounds]
// The benchmark runs itself as the child that walks and closes:
//   walk_stop_bench --child TREE DELAY_MS   (closed after |DELAY_MS|; < 0: no walk)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "BenchReport.h"
#include "app/CViewerApp.h"
#include "playlist/CListForm.h"

extern char** environ;

namespace {

constexpr int kFolders = 2000;
constexpr int kEntriesPerFolder = 99;  // with its folder, 100 entries a folder
constexpr int kZyrFiles = 5;
constexpr double kTargetMs = 100;
constexpr int kCloseAfterMs = 30;

double monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool makeTree(const std::string& root) {
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string path = root + "/d" + std::to_string(folder);
    if (mkdir(path.c_str(), 0755) != 0) return false;
    for (int entry = 0; entry < kEntriesPerFolder; ++entry) {
      const bool zyr = entry == 0 && folder % (kFolders / kZyrFiles) == 0;
      const std::string name = path + "/f" + std::to_string(entry) + (zyr ? ".ZYR" : ".txt");
      const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      close(fd);
    }
  }
  return true;
}

// The child: opens the window, starts the walk, closes the window after
// `delayMs` and prints the moment of the close. The process ends as soon as
// the walk has let go.
int runChild(int argc, char** argv, const QString& tree, int delayMs) {
  const BenchEnvironment environment;
  CViewerApp app(argc, argv);
  BenchFrame window;
  if (!window.Create()) return 1;
  bool walking = false;
  double closedAt = 0;
  auto closeLater = [&] {
    QTimer::singleShot(std::abs(delayMs), [&] {
      std::printf("walking at close: %s\n", walking ? "yes" : "no");
      closedAt = monotonicMs();
      window.frame.close();
    });
  };
  QTimer::singleShot(0, [&] {
    closeLater();
    if (delayMs < 0) return;
    walking = true;
    window.frame.AddPathToList(tree);
    walking = false;
  });
  app.exec();
  std::printf("closed at %.6f\n", closedAt);
  std::fflush(stdout);
  return 0;
}

struct ChildRun {
  double closeToEndMs = -1;
  bool walking = false;
};

// Runs the child and takes the time from its close to the end of its process.
ChildRun runRound(const char* self, const std::string& tree, int delayMs) {
  ChildRun run;
  char outName[] = "/tmp/walk-stop-XXXXXX";
  const int out = mkstemp(outName);
  if (out < 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  const std::string delay = std::to_string(delayMs);
  char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                  const_cast<char*>(tree.c_str()), const_cast<char*>(delay.c_str()), nullptr};
  pid_t child = 0;
  const bool started = posix_spawn(&child, self, &actions, nullptr, args, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool ended = started && waitpid(child, &status, 0) == child;
  const double endedAt = monotonicMs();
  std::FILE* report = fdopen(out, "r");
  std::rewind(report);
  char line[256];
  double closedAt = -1;
  while (std::fgets(line, sizeof line, report)) {
    std::sscanf(line, "closed at %lf", &closedAt);
    if (std::string(line).starts_with("walking at close: yes")) run.walking = true;
  }
  std::fclose(report);
  unlink(outName);
  if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && closedAt > 0) {
    run.closeToEndMs = endedAt - closedAt;
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") {
    return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  QTemporaryDir dir;
  const std::string tree = dir.path().toStdString();
  if (!dir.isValid() || !makeTree(tree)) {
    std::fprintf(stderr, "could not build the test tree\n");
    return 1;
  }
  const char* self = "/proc/self/exe";
  std::vector<double> walking;
  std::vector<double> idle;
  for (int round = 0; round < rounds; ++round) {
    // Closed 30 ms into the walk (the walk of the whole tree takes longer),
    // then the same close with no walk: both meet the same load.
    const ChildRun stopped = runRound(self, tree, kCloseAfterMs);
    const ChildRun reference = runRound(self, tree, -kCloseAfterMs);
    if (stopped.closeToEndMs < 0 || reference.closeToEndMs < 0 || !stopped.walking) {
      std::fprintf(stderr, "round %d: the child failed or the walk had ended before the close\n",
                   round);
      return 1;
    }
    walking.push_back(stopped.closeToEndMs);
    idle.push_back(reference.closeToEndMs);
  }
  const double stopMs = median(walking);
  const double idleMs = median(idle);
  std::printf(
      "close to end of process, %d entries with %d ZYR files, median of %d: %.1f ms during a "
      "walk (worst %.1f ms), %.1f ms without a walk; headroom %.1f x against %.0f ms\n",
      kFolders * (kEntriesPerFolder + 1), kZyrFiles, rounds, stopMs,
      *std::max_element(walking.begin(), walking.end()), idleMs, kTargetMs / stopMs, kTargetMs);
  reportFigure("walk stop: close to end of process, 200000 entries", stopMs, "ms", "<= 100",
               stopMs <= kTargetMs);
  reportFigure("walk stop / close without a walk", stopMs / idleMs, "x", "for information",
               true);
  return 0;
}
