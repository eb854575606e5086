// List Loop with the real player control, on the offscreen platform: a list
// of one short animation plays on and on, and the gap from the painting of
// its last frame to the painting of its first frame on the next pass is
// taken. It should stay under one frame time plus the time to open the file,
// which is measured on the same file in the same run.
//   list_loop_gap_bench [passes]
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchFrame.h"
#include "BenchReport.h"
#include "app/CViewerApp.h"
#include "player/CZyrForm.h"
#include "playlist/CListForm.h"
#include "zyr/control/PlayerControl.h"
#include "zyr/format/FileSink.h"
#include "zyr/format/Writer.h"

namespace {

constexpr int kFrameMs = 40;
constexpr int kFrames = 6;  // a loop of 240 ms, as small loops are

// A square stepping across a 160 x 120 picture, one step a frame.
bool writeShortLoop(const QString& path) {
  zyr::FileSink sink;
  zyr::Status status = sink.open(QFile::encodeName(path).toStdString());
  zyr::Writer writer(sink, zyr::WriterOptions());
  QImage canvas(160, 120, QImage::Format_ARGB32);
  if (status) status = writer.begin(std::uint32_t(canvas.width()), std::uint32_t(canvas.height()));
  for (int frame = 0; status && frame < kFrames; ++frame) {
    canvas.fill(Qt::darkBlue);
    for (int y = 40; y < 80; ++y)
      for (int x = frame * 20; x < frame * 20 + 40; ++x) canvas.setPixel(x, y, 0xFFFFC000);
    status = writer.addFrame(canvas.constBits(), std::size_t(canvas.bytesPerLine()), kFrameMs);
  }
  if (status) status = writer.finish();
  if (status) status = sink.commit();
  return bool(status);
}

// Notes when the control paints its first and its last frame.
class FrameClock : public QObject {
 public:
  explicit FrameClock(zyr::PlayerControl& control) : m_control(control) {
    control.installEventFilter(this);
    m_clock.start();
  }
  std::vector<double> gapsMs;  // last frame of a pass to the first of the next

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const zyr::Reader* reader = m_control.player().reader();
    if (event->type() != QEvent::Paint || !reader) return false;
    const std::uint32_t frame = m_control.player().currentFrame();
    const double now = m_clock.nsecsElapsed() / 1e6;
    if (frame + 1 == reader->frameCount()) {
      m_lastFrameAt = now;
    } else if (frame == 0 && m_lastFrameAt >= 0) {
      gapsMs.push_back(now - m_lastFrameAt);
      m_lastFrameAt = -1;
    }
    return false;
  }

 private:
  zyr::PlayerControl& m_control;
  QElapsedTimer m_clock;
  double m_lastFrameAt = -1;
};

double openMs(zyr::PlayerControl& control, const QString& path) {
  QElapsedTimer clock;
  clock.start();
  control.SetFileName(path);
  control.Play();
  return clock.nsecsElapsed() / 1e6;
}

// Runs the event loop until `done` holds or `timeoutMs` have passed.
template <typename Done>
bool waitFor(Done done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  const BenchEnvironment environment;
  CViewerApp app(argc, argv);
  const int passes = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("short.zyr"));
  if (!writeShortLoop(path)) {
    std::fprintf(stderr, "cannot make the sample\n");
    return 1;
  }
  BenchFrame window;
  if (!window.Create()) return 1;
  auto* control = qobject_cast<zyr::PlayerControl*>(window.frame.m_pPlayerView->m_player.widget());
  if (!control) return 1;
  FrameClock frames(*control);
  PlayListEntry entry{};
  const QByteArray bytes = QFile::encodeName(path);
  const int slash = int(bytes.lastIndexOf('/'));
  MakeFileEntry(bytes.left(slash + 1).toStdString(), bytes.mid(slash + 1).toStdString(), {}, {},
                &entry);
  window.frame.m_pListForm->AddEntry(&entry);  // plays it; List Loop is the default mode
  const zyr::Reader* reader = control->player().reader();
  if (!reader) return 1;
  const double passMs = double(reader->totalDurationMs());
  const double frameMs = passMs / reader->frameCount();
  if (!waitFor([&] { return int(frames.gapsMs.size()) >= passes; },
                       int(passes * (passMs + 2000)))) {
    std::fprintf(stderr, "List Loop stopped after %zu passes\n", frames.gapsMs.size());
    return 1;
  }
  std::vector<double> opens;
  zyr::PlayerControl probe;
  for (int i = 0; i < 5; ++i) opens.push_back(openMs(probe, path));
  const double gap = median(frames.gapsMs);
  const double open = median(opens);
  std::printf(
      "List Loop of one %.0f ms animation (%.0f ms a frame), %d passes: gap from its last "
      "frame to its first %.1f ms (median, worst %.1f ms); opening the file takes %.1f ms\n",
      passMs, frameMs, passes, gap, *std::max_element(frames.gapsMs.begin(), frames.gapsMs.end()),
      open);
  reportFigure("List Loop gap, last frame to next first frame", gap, "ms",
               "for information, frame " + std::to_string(int(frameMs)) + " ms + open " +
                   std::to_string(int(open + 0.5)) + " ms",
               true);
  return 0;
}
