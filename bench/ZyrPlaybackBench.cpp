// Plays 1920 × 1080, 60 frames/s animations in a 1536 × 864 player control
// on the platform Qt runs on: offscreen unless QT_QPA_PLATFORM says
// otherwise (bench/playback-bench.sh also runs it in an X server with a
// window manager). For SECONDS each (10 by default):
//  - the bundled sample, where four balls move: the share of frames shown
//    on time and the CPU time the process used (painting, timing and the
//    decoding thread);
//  - a drawn scene whose every frame changes entirely: the same;
//  - for both, the CPU time of showing a frame against decoding it alone;
// then the sample's frames stored as 1.0 (no coded pixels) and as 1.1 (the
// writer's default) in alternating rounds, for the CPU time 1.1 costs
// against 1.0.
//   zyr_playback_bench [SECONDS] [ROUNDS]   (ROUNDS 0: no 1.1 / 1.0 rounds)
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "DrawnScene.h"
#include "tools/SampleMaker.h"
#include "zyr/control/PlayerControl.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/FileSink.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/Writer.h"

namespace {

constexpr double kRoundSeconds = 4.0;
constexpr double kWarmUpSeconds = 0.5;  // opening and the first pictures are not playback

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string pathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The frames of `from` written again by a writer with `options`.
zyr::Status rewrite(const QString& from, const QString& to, const zyr::WriterOptions& options) {
  std::unique_ptr<zyr::FileSource> file;
  zyr::Status status = zyr::FileSource::open(pathOf(from), file);
  auto reader = std::make_shared<zyr::Reader>();
  if (status) status = reader->open(std::shared_ptr<const zyr::ByteSource>(std::move(file)));
  zyr::FileSink sink;
  if (status) status = sink.open(pathOf(to));
  zyr::Writer writer(sink, options);
  if (status) status = writer.begin(reader->width(), reader->height());
  zyr::Decoder decoder(reader);
  for (std::uint32_t f = 0; status && f < reader->frameCount(); ++f) {
    status = decoder.seek(f);
    if (status) status = writer.addFrame(decoder.pixels(), decoder.stride(), reader->frame(f).durationMs);
  }
  if (status) status = writer.finish();
  if (status) status = sink.commit();
  return status;
}

void describe(const char* label, const QString& path) {
  std::unique_ptr<zyr::FileSource> file;
  zyr::Reader reader;
  if (!zyr::FileSource::open(pathOf(path), file) || !reader.open(std::shared_ptr<const zyr::ByteSource>(std::move(file))))
    return;
  std::printf("  %s: version 1.%u, %s, %u frames, %u key frames, %lld bytes\n", label, reader.minorVersion(),
              (reader.requiredFeatures() & zyr::kFeatureCodedPixels) ? "coded pixels" : "no coded pixels",
              reader.frameCount(), reader.keyFrameCount(), static_cast<long long>(QFileInfo(path).size()));
}

struct Playback {
  double cpu = 0, elapsed = 0;
  zyr::PlaybackStats stats;
};

void runEventsFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Opens `path` in the control, plays it past the warm-up, then measures.
Playback play(zyr::PlayerControl& control, const QString& path, double seconds) {
  control.SetFileName(path);
  control.Play();
  runEventsFor(kWarmUpSeconds);
  control.player().resetStats();
  Playback result;
  const double cpuStart = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  runEventsFor(seconds);
  result.cpu = cpuSeconds() - cpuStart;
  result.elapsed = double(wall.nsecsElapsed()) * 1e-9;
  result.stats = control.player().stats();
  return result;
}

// The platform, as the figures name it.
std::string platformName() {
  return QGuiApplication::platformName() == QLatin1String("xcb") ? "X server"
                                                                   : QGuiApplication::platformName().toStdString();
}

void reportPlayback(const std::string& what, const Playback& p, int seconds, double cpuTarget) {
  const double onTime = p.stats.due > 0 ? 100.0 * double(p.stats.onTime) / double(p.stats.due) : 0;
  const double load = 100.0 * p.cpu / p.elapsed;
  std::printf("zyr playback, %s, %s: %.2f s at 60 frames/s in a 1536 x 864 control, looping; "
              "%lld frames due, %lld shown on time, %.2f s of CPU\n",
              what.c_str(), platformName().c_str(), p.elapsed, static_cast<long long>(p.stats.due),
              static_cast<long long>(p.stats.onTime), p.cpu);
  const std::string name = "zyr playback " + what + ", " + platformName() + ": ";
  reportFigure(name + "frames shown on time", onTime, "%", ">= 99", onTime >= 99);
  if (cpuTarget > 0)
    reportFigure(name + "CPU time", load, "% of the time played",
                 "<= " + std::to_string(int(cpuTarget)) + ", " + std::to_string(seconds) + " s played",
                 load <= cpuTarget);
  else
    reportFigure(name + "CPU time", load, "% of the time played", "for information", true);
}

// Rounds alternate 1.0, 1.1, 1.1, 1.0, ... so that neither version always
// plays first or last. Each round's two plays are close in time, so their
// ratio suffers least from what else the machine does; the median of the
// rounds' ratios counts.
void compareVersions(zyr::PlayerControl& control, const QString& v10, const QString& v11, int rounds) {
  std::vector<double> load10, load11, ratios;
  for (int r = 0; r < rounds; ++r) {
    const bool oldFirst = r % 2 == 0;
    const Playback first = play(control, oldFirst ? v10 : v11, kRoundSeconds);
    const Playback second = play(control, oldFirst ? v11 : v10, kRoundSeconds);
    const double old = (oldFirst ? first : second).cpu / (oldFirst ? first : second).elapsed;
    const double coded = (oldFirst ? second : first).cpu / (oldFirst ? second : first).elapsed;
    load10.push_back(old);
    load11.push_back(coded);
    ratios.push_back(coded / old);
  }
  std::printf("zyr playback 1.1 against 1.0: %d rounds of %.0f s each; CPU load (%% of one core) and ratio per round:\n",
              rounds, kRoundSeconds);
  for (int r = 0; r < rounds; ++r)
    std::printf("  1.0 %5.1f  1.1 %5.1f  1.1/1.0 %.3f\n", 100 * load10[std::size_t(r)], 100 * load11[std::size_t(r)],
                ratios[std::size_t(r)]);
  const double ratio = median(ratios);
  reportFigure("zyr playback CPU time, 1.1 / 1.0 file of the same frames", ratio, "x",
               "<= 1, median of " + std::to_string(rounds) + " rounds", ratio <= 1);
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU time of decoding every frame in order, the best of `rounds`.
double decodeSeconds(const QString& path, int rounds = 3) {
  std::unique_ptr<zyr::FileSource> file;
  auto reader = std::make_shared<zyr::Reader>();
  if (!zyr::FileSource::open(pathOf(path), file) || !reader->open(std::shared_ptr<const zyr::ByteSource>(std::move(file))))
    return -1;
  zyr::Decoder decoder(reader);
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    const double start = threadSeconds();
    for (std::uint32_t f = 0; f < reader->frameCount(); ++f)
      if (!decoder.seek(f)) return -1;
    best = std::min(best, threadSeconds() - start);
  }
  return best;
}

// The decoding part of playback alone, without painting, for information:
// the two files in turn, so that both meet the machine alike.
void compareDecoding(const QString& v10, const QString& v11) {
  std::vector<double> old, coded, ratios;
  for (int round = 0; round < 9; ++round) {
    old.push_back(decodeSeconds(v10, 1));
    coded.push_back(decodeSeconds(v11, 1));
    ratios.push_back(coded.back() / old.back());
  }
  std::printf("decoding the sample on one core, medians of 9 rounds: 1.0 %.3f s, 1.1 %.3f s\n", median(old),
              median(coded));
  reportFigure("zyr playback sample decoding alone, 1.1 / 1.0", median(ratios), "x",
               "for information, median of 9 rounds", true);
}

// CPU time of playing a frame (decoding, timing, painting) against decoding
// it alone, for information: what showing a frame costs beyond making it.
void reportShowingCost(const std::string& what, const QString& path, const Playback& p, std::uint32_t frames) {
  const double decodePerFrame = decodeSeconds(path) / frames;
  const double playPerFrame = p.cpu / double(std::max<std::int64_t>(p.stats.due, 1));
  std::printf("%s: %.2f ms of CPU a frame played, %.2f ms a frame decoded alone\n", what.c_str(),
              playPerFrame * 1e3, decodePerFrame * 1e3);
  reportFigure("zyr playback " + what + ", " + platformName() + ": CPU a frame played / decoded alone",
               playPerFrame / decodePerFrame, "x", "for information", true);
}

// Every frame of a drawn scene differs entirely from the one before.
bool makeFullChange(const QString& path) {
  constexpr int kFrames = 40;  // the scene's light stays in range
  zyr::FileSink sink;
  zyr::Writer writer(sink);
  if (!sink.open(pathOf(path)) || !writer.begin(1920, 1080)) return false;
  QImage canvas(1920, 1080, QImage::Format_ARGB32);
  for (int f = 0; f < kFrames; ++f) {
    drawScene(canvas, f);
    if (!writer.addFrame(canvas.constBits(), std::size_t(canvas.bytesPerLine()), f % 3 == 1 ? 16 : 17)) return false;
  }
  return writer.finish() && sink.commit();
}

std::uint32_t frameCountOf(zyr::PlayerControl& control) {
  return control.player().reader() ? control.player().reader()->frameCount() : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 8;

  QTemporaryDir dir;
  const QString v11 = dir.filePath(QStringLiteral("hd-1.1.zyr"));
  const QString v10 = dir.filePath(QStringLiteral("hd-1.0.zyr"));
  const QString full = dir.filePath(QStringLiteral("full-change.zyr"));
  const SampleMaker::Sample* sample = SampleMaker::find(QStringLiteral("hd-orbits-1080p60"));
  zyr::WriterOptions plain;
  plain.coded = false;
  if (!sample || !SampleMaker::make(*sample, v11) || !rewrite(v11, v10, plain) || !makeFullChange(full)) {
    std::fprintf(stderr, "cannot make the animations\n");
    return 1;
  }
  std::printf("the sample, stored two ways:\n");
  describe("1.1", v11);
  describe("1.0", v10);
  describe("full change", full);

  // The size of the player in a pane of a full-HD window.
  zyr::PlayerControl control;
  control.resize(1536, 864);
  control.show();
  control.SetLoop(1);
  control.SetFileName(v11);
  if (control.GetWidth() != 1920) return 1;
  const Playback sampled = play(control, v11, seconds);
  const std::uint32_t sampleFrames = frameCountOf(control);
  reportPlayback("1080p60 sample", sampled, seconds, 30);
  const Playback changing = play(control, full, seconds);
  const std::uint32_t fullFrames = frameCountOf(control);
  reportPlayback("1080p60 full change", changing, seconds, 0);
  reportShowingCost("1080p60 sample", v11, sampled, sampleFrames);
  reportShowingCost("1080p60 full change", full, changing, fullFrames);
  if (rounds > 0) {
    compareVersions(control, v10, v11, rounds);
    compareDecoding(v10, v11);
  }
  return 0;
}
