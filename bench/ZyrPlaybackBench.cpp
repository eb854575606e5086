// Plays the 1920 × 1080, 60 frames/s sample in the player control for 10 s
// on the offscreen platform: the share of frames shown on time, and the CPU
// time the process used (painting, timing and the decoding thread).
//   zyr_playback_bench [SECONDS]
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "BenchReport.h"
#include "tools/SampleMaker.h"
#include "zyr/control/PlayerControl.h"

namespace {

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hd.zyr"));
  const SampleMaker::Sample* sample = SampleMaker::find(QStringLiteral("hd-orbits-1080p60"));
  if (!sample || !SampleMaker::make(*sample, path)) {
    std::fprintf(stderr, "cannot make the sample\n");
    return 1;
  }

  // The size of the player in a pane of a full-HD window.
  zyr::PlayerControl control;
  control.resize(1536, 864);
  control.show();
  control.SetFileName(path);
  control.SetLoop(1);
  if (control.GetWidth() != 1920) return 1;
  control.Play();
  control.player().resetStats();

  const double cpuStart = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = cpuSeconds() - cpuStart;
  const double elapsed = double(wall.elapsed()) / 1000.0;
  const zyr::PlaybackStats stats = control.player().stats();

  const double onTime = stats.due > 0 ? 100.0 * double(stats.onTime) / double(stats.due) : 0;
  std::printf("zyr playback: %.2f s of 1920 x 1080 at 60 frames/s in a 1536 x 864 control, looping; "
              "%lld frames due, %lld shown on time\n",
              elapsed, static_cast<long long>(stats.due), static_cast<long long>(stats.onTime));
  reportFigure("zyr playback frames shown on time", onTime, "%", ">= 99", onTime >= 99);
  reportFigure("zyr playback CPU time", cpu, "s", "for information, of " + std::to_string(seconds) + " s played",
               true);
  reportFigure("zyr playback CPU load", 100.0 * cpu / elapsed, "% of one core", "for information", true);
  return 0;
}
