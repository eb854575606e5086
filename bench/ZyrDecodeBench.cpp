// Decoding 1920 × 1080 animations whose every frame changes entirely, on one
// core, against a plain memcpy of the same decoded bytes. Two pictures:
// a drawn scene (gradients, flat shapes, moving edges: what ZYR files hold)
// for the target, and a smooth plasma, the hard case, for information.
//   zyr_decode_bench [LEVEL]   (by default the writer's level for key frames)
#include <time.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "DrawnScene.h"
#include "zyr/format/ByteSink.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/MemorySource.h"
#include "zyr/format/Writer.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 40;

void drawPlasma(QImage& canvas, int frame) {
  static std::vector<int> wave = [] {
    std::vector<int> w(4096);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = int(127.5 + 127.5 * std::sin(double(i) * 2 * M_PI / 4096));
    return w;
  }();
  const int t = frame * 37;
  for (int y = 0; y < kHeight; ++y) {
    auto* row = canvas.scanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      auto level = [&](int a, int b) { return std::uint8_t((wave[(a + t) & 4095] + wave[(b + 2 * t) & 4095]) / 2); };
      row[x * 4] = level(x * 3, y * 5);
      row[x * 4 + 1] = level(x * 2 + y * 2, y * 3);
      row[x * 4 + 2] = level(x * 5, x + y * 4);
      row[x * 4 + 3] = 255;
    }
  }
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU time of seeking every frame in order; negative when one fails.
double decodeAll(zyr::Decoder& decoder) {
  const double start = threadSeconds();
  for (std::uint32_t f = 0; f < decoder.reader().frameCount(); ++f)
    if (!decoder.seek(f)) return -1;
  return threadSeconds() - start;
}

double copyFrames(std::vector<std::uint8_t>& from, std::vector<std::uint8_t>& to) {
  const double start = threadSeconds();
  for (int f = 0; f < kFrames; ++f) {
    from[std::size_t(f)] ^= 1;  // each copy differs from the one before
    std::memcpy(to.data(), from.data(), from.size());
    // The copy is never read: tell the compiler it may be, so it stays.
    asm volatile("" : : "r"(to.data()) : "memory");
  }
  return threadSeconds() - start;
}

struct Result {
  double fps = 0;
  double memcpyRatio = 0;
  double percentOfRaw = 0;
  std::uint32_t keyFrames = 0;
  double copyGBps = 0;  // the reference's speed, to judge it on each machine
};

Result measure(const std::function<void(QImage&, int)>& draw, int level) {
  zyr::WriterOptions options;
  if (level > 0) options.level = options.keyLevel = level;
  zyr::MemorySink sink;
  zyr::Writer writer(sink, options);
  writer.begin(kWidth, kHeight);
  QImage canvas(kWidth, kHeight, QImage::Format_ARGB32);
  for (int f = 0; f < kFrames; ++f) {
    draw(canvas, f);
    writer.addFrame(canvas.constBits(), std::size_t(canvas.bytesPerLine()), 17);
  }
  writer.finish();
  const double raw = double(canvas.sizeInBytes()) * kFrames;
  Result result;
  result.percentOfRaw = 100.0 * double(sink.bytes().size()) / raw;

  auto reader = std::make_shared<zyr::Reader>();
  if (!reader->open(std::make_shared<zyr::MemorySource>(std::move(sink.bytes())))) return result;
  result.keyFrames = reader->keyFrameCount();
  zyr::Decoder decoder(reader);
  // The reference: the decoded bytes copied from a picture-sized buffer into
  // another, once per frame, as the decoder writes its picture once per
  // frame. Both work on buffers of the same size that stay allocated, so the
  // cache helps both alike.
  std::vector<std::uint8_t> from(std::size_t(canvas.sizeInBytes()), 1), to(from.size());
  // CPU time of this thread, so other work on the machine does not count;
  // the best of several rounds, decoding and copying in turn.
  double best = 1e9, copyBest = 1e9;
  for (int round = 0; round < 4; ++round) {
    const double decoding = decodeAll(decoder);
    if (decoding < 0) return result;
    best = std::min(best, decoding);
    copyBest = std::min(copyBest, copyFrames(from, to));
  }
  result.fps = kFrames / best;
  result.memcpyRatio = best / copyBest;
  result.copyGBps = double(from.size()) * kFrames / copyBest * 1e-9;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : zyr::WriterOptions().keyLevel;
  const Result scene = measure(drawScene, level);
  const Result plasma = measure(drawPlasma, level);
  std::printf("zyr decode: %d frames of 1920 x 1080, zstd level %d; drawn scene %.1f %% of raw size, %u key frames; "
              "plasma %.1f %%, %u key frames\n", kFrames, level, scene.percentOfRaw, scene.keyFrames,
              plasma.percentOfRaw, plasma.keyFrames);
  std::printf("memcpy of a decoded picture: %.1f GB/s\n", scene.copyGBps);
  reportFigure("zyr decode 1920x1080 full-change drawn scene", scene.fps, "frames/s", ">= 120 on one core",
               scene.fps >= 120);
  reportFigure("zyr decode drawn scene, time against memcpy of the decoded bytes", scene.memcpyRatio, "x memcpy",
               "<= 3", scene.memcpyRatio <= 3);
  reportFigure("zyr decode 1920x1080 full-change smooth plasma", plasma.fps, "frames/s", ">= 120 on one core",
               plasma.fps >= 120);
  reportFigure("zyr decode plasma, time against memcpy of the decoded bytes", plasma.memcpyRatio, "x memcpy",
               "for information", true);
  return 0;
}
