// Frame steps and the position pane in the real main window, on the
// offscreen platform, with the 1920 x 1080, 60 frames/s sample:
//  - holding "," (or "."), each step waiting until the control has painted
//    its frame: the time per step against the sample's frame time (30 steps
//    a second at 60 frames/s is 2 frame times), from the last frame back
//    over two key frames, and forward again;
//  - the same at a key repeat of 30 a second: the longest wait for a step's
//    frame, for information;
//  - playback CPU with the position pane counting and with it hidden, in
//    alternating rounds, as a ratio.
//   frame_step_bench [STEPS] [ROUNDS]
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchFrame.h"
#include "BenchReport.h"
#include "app/CViewerApp.h"
#include "player/CZyrForm.h"
#include "tools/SampleMaker.h"
#include "zyr/control/PlayerControl.h"
#include "zyr/player/PlayState.h"

namespace {

constexpr double kRoundSeconds = 2.0;
constexpr int kRepeatMs = 33;  // a key held down, repeating 30 times a second

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventsFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Notes the frame the control painted last.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(zyr::PlayerControl& control) : m_control(control) { control.installEventFilter(this); }
  std::int64_t painted = -1;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = m_control.player().currentFrame();
    return false;
  }

 private:
  zyr::PlayerControl& m_control;
};

struct Stepper {
  CMainFrame& frame;
  zyr::PlayerControl& control;
  PaintWatch watch{control};

  // One key press as the user's, then events until its frame is painted;
  // the milliseconds that took.
  double step(Qt::Key key) {
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(frame.m_pPlayerView, key);
    const std::int64_t wanted = control.player().currentFrame();
    while (watch.painted != wanted && clock.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return double(clock.nsecsElapsed()) / 1e6;
  }
  // Steps `count` times back to back; the milliseconds per step.
  double held(Qt::Key key, int count) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) step(key);
    return double(clock.nsecsElapsed()) / 1e6 / count;
  }
  // Steps at the key repeat rate; the longest wait for a step's frame.
  double repeated(Qt::Key key, int count) {
    double longest = 0;
    for (int i = 0; i < count; ++i) {
      QElapsedTimer tick;
      tick.start();
      longest = std::max(longest, step(key));
      const int rest = kRepeatMs - int(tick.elapsed());
      if (rest > 0) runEventsFor(rest / 1000.0);
    }
    return longest;
  }
};

void reportSteps(Stepper& stepper, double frameMs, int steps) {
  zyr::PlayerControl& control = stepper.control;
  control.SeekToFrame(control.GetFrameCount() - 1);
  const double back = stepper.held(Qt::Key_Comma, steps);
  const double forward = stepper.held(Qt::Key_Period, steps);
  control.SeekToFrame(control.GetFrameCount() - 1);
  const double backAtRepeat = stepper.repeated(Qt::Key_Comma, steps);
  const double forwardAtRepeat = stepper.repeated(Qt::Key_Period, steps);
  std::printf("%d steps each way from frame %d, frame time %.2f ms: back %.2f ms a step (%.0f steps/s), "
              "forward %.2f ms (%.0f steps/s); at %d ms key repeat the longest wait for a frame: "
              "back %.1f ms, forward %.1f ms\n",
              steps, control.GetFrameCount() - 1, frameMs, back, 1000 / back, forward, 1000 / forward,
              kRepeatMs, backAtRepeat, forwardAtRepeat);
  const std::string target = "<= 2 (30 steps/s)";
  reportFigure("frame step back, key held, time per step / frame time", back / frameMs, "x", target,
               back / frameMs <= 2);
  reportFigure("frame step forward, key held, time per step / frame time", forward / frameMs, "x", target,
               forward / frameMs <= 2);
  reportFigure("frame step at 30 repeats/s, longest wait for a frame / frame time",
               std::max(backAtRepeat, forwardAtRepeat) / frameMs, "x", "for information", true);
}

double playbackLoad(zyr::PlayerControl& control) {
  control.Play();
  runEventsFor(0.3);
  const double cpu = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  runEventsFor(kRoundSeconds);
  return (cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) * 1e-9);
}

// Rounds alternate with and without the pane, which of the two goes first
// too; the median of the rounds' ratios counts.
void reportPaneCost(CMainFrame& frame, zyr::PlayerControl& control, int rounds) {
  control.SetLoop(1);
  std::vector<double> ratios;
  std::vector<double> with, without;
  for (int r = 0; r < rounds; ++r) {
    double load[2];
    for (int i = 0; i < 2; ++i) {
      const bool shown = (r + i) % 2 == 0;
      frame.positionPane()->setVisible(shown);
      load[shown ? 0 : 1] = playbackLoad(control);
    }
    with.push_back(load[0]);
    without.push_back(load[1]);
    ratios.push_back(load[0] / load[1]);
  }
  frame.positionPane()->show();
  std::printf("playback CPU load, %% of one core, with the position pane and without, %d rounds of %.0f s:\n", rounds,
              kRoundSeconds);
  for (int r = 0; r < rounds; ++r)
    std::printf("  with %5.1f  without %5.1f  ratio %.3f\n", 100 * with[std::size_t(r)],
                100 * without[std::size_t(r)], ratios[std::size_t(r)]);
  const double ratio = median(ratios);
  reportFigure("playback CPU with the position pane / without", ratio, "x",
               "<= 1.1, median of " + std::to_string(rounds) + " rounds", ratio <= 1.1);
  reportFigure("playback CPU load with the position pane", 100 * median(with), "% of one core", "for information",
               true);
}

}  // namespace

int main(int argc, char** argv) {
  const BenchEnvironment environment;
  CViewerApp app(argc, argv);
  const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 150;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hd.zyr"));
  const SampleMaker::Sample* sample = SampleMaker::find(QStringLiteral("hd-orbits-1080p60"));
  if (!sample || !SampleMaker::make(*sample, path)) {
    std::fprintf(stderr, "cannot make the sample\n");
    return 1;
  }
  BenchFrame window;
  if (!window.Create()) return 1;
  window.frame.resize(1920, 1080);  // a full-HD window: the player is about 1340 x 800
  auto* control = qobject_cast<zyr::PlayerControl*>(window.frame.m_pPlayerView->m_player.widget());
  if (!control) return 1;
  window.frame.AddPathToList(path);
  const zyr::Reader* reader = control->player().reader();
  if (!reader || control->GetState() != zyr::PS_PLAYING) return 1;
  const double frameMs = double(reader->totalDurationMs()) / reader->frameCount();
  window.frame.m_pPlayerView->setFocus();
  Stepper stepper{window.frame, *control};
  reportSteps(stepper, frameMs, std::min(steps, int(reader->frameCount()) - 1));
  reportPaneCost(window.frame, *control, rounds);
  return 0;
}
