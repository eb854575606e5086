// What `zyr encode` makes of each kind of input: frames compared with those
// other programs compose from the same files, durations, raw video on
// standard input, and damaged or hostile files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <numeric>

#include "ToolRun.h"
#include "zyr/format/Crc32.h"

namespace {

const QString kFixtures = QStringLiteral(PELMORA_SOURCE_DIR "/tests/zyr/fixtures");

QString fixture(const QString& name) { return kFixtures + QLatin1Char('/') + name; }

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Invisible pixels compare equal whatever colour a decoder leaves in them.
QRgb visible(QRgb pixel) { return qAlpha(pixel) == 0 ? 0 : pixel; }

// The first pixel where two pictures differ, as text; empty when they agree.
std::string firstDifference(const QImage& ours, const QImage& theirs, bool exact) {
  if (ours.size() != theirs.size()) return "sizes differ";
  const QImage other = theirs.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      const QRgb a = ours.pixel(x, y), b = other.pixel(x, y);
      if (exact ? a != b : visible(a) != visible(b))
        return QStringLiteral("at %1,%2: %3 against %4")
            .arg(x).arg(y).arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0')).toStdString();
    }
  return {};
}

class ToolInputTest : public ::testing::Test {
 protected:
  QString out(const QString& name) const { return dir.filePath(name); }

  ZyrFrames encode(const QStringList& inputs, const QStringList& options = {}) {
    const ToolRun run = ToolRun::of(QStringList{"encode"} + inputs + options + QStringList{"-o", out("out.zyr")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return ZyrFrames::read(out("out.zyr"));
  }

  // Every frame against `references[first + i]`.
  void expectFrames(const ZyrFrames& frames, const QStringList& references, bool exact) {
    ASSERT_EQ(frames.pictures.size(), std::size_t(references.size()));
    for (std::size_t i = 0; i < frames.pictures.size(); ++i)
      EXPECT_EQ(firstDifference(frames.pictures[i], QImage(references[qsizetype(i)]), exact), "")
          << "frame " << i << " against " << references[qsizetype(i)].toStdString();
  }

  QTemporaryDir dir;
};

QStringList numbered(const QString& pattern, int first, int count) {
  QStringList paths;
  for (int i = first; i < first + count; ++i) paths << fixture(pattern.arg(i));
  return paths;
}

}  // namespace

// Delays of 0 and 10 ms last 100 ms, as in browsers; a frame past the canvas
// is cut off; "restore to background" leaves transparency behind.
TEST_F(ToolInputTest, GifFramesAreThoseImageMagickCoalesces) {
  const struct {
    const char* gif;
    std::vector<int> durations;
  } cases[] = {
      {"im-dispose", {200, 300, 100, 100, 150}},
      {"gifsicle", {40, 70, 50, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gif);
    const ZyrFrames frames = encode({fixture(QString::fromLatin1(c.gif) + ".gif")});
    EXPECT_EQ(frames.durations, c.durations);
    expectFrames(frames, numbered(QString::fromLatin1(c.gif) + ".coalesced-%1.png", 0, int(c.durations.size())), false);
  }
}

// apngasm's file keeps its default image out of the animation, ffmpeg's
// makes it frame 0; apngdis writes the default image first either way.
TEST_F(ToolInputTest, ApngFramesAreThoseApngdisComposes) {
  const struct {
    const char* apng;
    int firstReference;
    std::vector<int> durations;
  } cases[] = {
      {"ops", 0, {33, 34, 33, 100, 250}},
      {"apngasm", 1, {30, 30, 30}},
      {"ffmpeg", 0, {40, 40, 40, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apng);
    const ZyrFrames frames = encode({fixture(QString::fromLatin1(c.apng) + ".apng")});
    EXPECT_EQ(frames.durations, c.durations);
    expectFrames(frames,
                 numbered(QString::fromLatin1(c.apng) + ".apngdis-%1.png", c.firstReference, int(c.durations.size())),
                 false);
  }
}

// ops.apng (see make-apng.py): blue ground; red at alpha 128 blended over it
// and then disposed to transparent; green pasted and disposed to what was
// before; a transparent patch pasted; green at alpha 128 over the hole.
TEST_F(ToolInputTest, ApngDisposeAndBlendOperationsGiveKnownPixels) {
  const ZyrFrames frames = encode({fixture("ops.apng")});
  ASSERT_EQ(frames.pictures.size(), 5u);
  const QRgb blue = qRgba(0, 0, 255, 255), green = qRgba(0, 255, 0, 255), clear = qRgba(0, 0, 0, 0);
  const struct {
    int frame, x, y;
    QRgb pixel;
  } cases[] = {
      {0, 3, 3, blue},
      {1, 3, 3, qRgba(128, 0, 127, 255)},  // over: red 128/255 of the way from blue
      {1, 0, 0, blue},
      {2, 1, 1, green},                    // source replaces
      {2, 4, 4, clear},                    // frame 1 disposed to background
      {3, 1, 1, blue},                     // frame 2 disposed to previous
      {3, 3, 3, clear},
      {3, 6, 6, clear},                    // a transparent source replaces, too
      {3, 5, 7, blue},
      {4, 3, 3, qRgba(0, 255, 0, 128)},    // over transparency: the frame's own pixel
      {4, 1, 1, blue},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frames.pictures[std::size_t(c.frame)].pixel(c.x, c.y), c.pixel)
        << "frame " << c.frame << " at " << c.x << "," << c.y;
}

TEST_F(ToolInputTest, WebpFramesComeComposedWithTheirDurations) {
  const ZyrFrames made = encode({fixture("img2webp.webp")});
  EXPECT_EQ(made.durations, (std::vector<int>{40, 100, 120}));  // 10 ms lasts 100
  expectFrames(made, numbered("img2webp.source-%1.png", 0, 3), true);
  const ZyrFrames converted = encode({fixture("gif2webp.webp")});
  EXPECT_EQ(converted.durations, (std::vector<int>{40, 70, 50, 90}));
  expectFrames(converted, numbered("gifsicle.coalesced-%1.png", 0, 4), false);
}

// The content tells the kind: a GIF named .png is still a GIF.
TEST_F(ToolInputTest, StillPicturesAndMisnamedFilesAreReadByTheirContent) {
  ASSERT_TRUE(QFile::copy(fixture("anim.gif"), out("anim.png")));
  const ZyrFrames frames = encode({fixture("still.webp"), fixture("frame2.png"), out("anim.png")}, {"--delay", "40"});
  ASSERT_EQ(frames.pictures.size(), 8u);
  EXPECT_EQ(frames.durations[0], 40);
  EXPECT_EQ(frames.durations[1], 40);
  expectFrames(frames,
               QStringList{fixture("frame1.png"), fixture("frame2.png")} + numbered("frame%1.png", 0, 6), true);
}

namespace {

// `count` frames of 4 x 2 pixels in R, G, B, A order; each pixel differs
// by frame and place, alpha included.
QByteArray rawFrames(int count) {
  QByteArray bytes;
  for (int f = 0; f < count; ++f)
    for (int p = 0; p < 8; ++p) {
      const char pixel[4] = {char(f), char(p * 30), char(200 - p), char(255 - p * 20)};
      bytes.append(pixel, 4);
    }
  return bytes;
}

}  // namespace

TEST_F(ToolInputTest, RawVideoFramesKeepAnExactTotalTime) {
  const struct {
    const char* fps;
    int frames;
    std::vector<int> firstDurations;
    int totalMs;
  } cases[] = {
      {"30", 31, {33, 34, 33}, 1033},
      {"25", 10, {40, 40, 40}, 400},
      {"30000/1001", 300, {33, 34, 33}, 10010},
      {"1000", 5, {1, 1, 1}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    const ToolRun run = ToolRun::of({"encode", "--raw", "4x2", "--fps", c.fps, "-", "-o", out("raw.zyr")},
                                    rawFrames(c.frames));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const ZyrFrames frames = ZyrFrames::read(out("raw.zyr"));
    ASSERT_EQ(frames.durations.size(), std::size_t(c.frames));
    EXPECT_EQ(std::vector<int>(frames.durations.begin(), frames.durations.begin() + 3), c.firstDurations);
    EXPECT_EQ(std::accumulate(frames.durations.begin(), frames.durations.end(), 0), c.totalMs);
    EXPECT_EQ(frames.pictures.back().pixel(3, 1), qRgba(c.frames - 1, 7 * 30, 193, 255 - 7 * 20));
  }
}

TEST_F(ToolInputTest, RawVideoMistakesAreNamed) {
  const QByteArray cut = rawFrames(3).left(2 * 32 + 20);
  const struct {
    QStringList args;
    QByteArray input;
    const char* error;
  } cases[] = {
      {{"--raw", "4x2", "--fps", "30", "-"}, cut, "standard input: frame 2 is cut short: 20 of 32 bytes"},
      {{"--raw", "4x2", "--fps", "30", "-"}, {}, "standard input: no frames"},
      {{"--raw", "4x2", "--fps", "2000", "-"}, rawFrames(1), "--fps needs a frame rate of up to 1000"},
      {{"--raw", "4by2", "--fps", "30", "-"}, rawFrames(1), "--raw needs WIDTHxHEIGHT"},
      {{"--raw", "20000x2", "--fps", "30", "-"}, rawFrames(1), "picture size 20000 x 2 outside"},
      {{"-"}, rawFrames(1), "standard input takes raw video"},
  };
  for (const auto& c : cases) {
    const ToolRun run = ToolRun::of(QStringList{"encode"} + c.args + QStringList{"-o", out("raw.zyr")}, c.input);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no output, no temporary file";
}

namespace {

QByteArray gifHeader(int width, int height) {
  QByteArray bytes("GIF89a");
  const char screen[7] = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8), 0, 0, 0};
  bytes.append(screen, 7);
  return bytes;
}

// A frame covering a 4 x 4 canvas whose data blocks go on and on without
// the block that ends them.
QByteArray endlessGifFrame() {
  QByteArray bytes = gifHeader(4, 4);
  bytes.append("\x2C\0\0\0\0\x04\0\x04\0\0\x02", 11);
  for (int i = 0; i < 4000; ++i) bytes.append(char(255)).append(QByteArray(255, char(0x55)));
  return bytes;
}

// A PNG file (its IHDR first, as always) made to declare another size.
QByteArray declaring(QByteArray png, int width, int height) {
  const char size[8] = {0, 0, char(width >> 8), char(width), 0, 0, char(height >> 8), char(height)};
  png.replace(16, 8, size, 8);
  const std::uint32_t crc = zyr::crc32(png.constData() + 12, 17);
  const char sum[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
  png.replace(29, 4, sum, 4);
  return png;
}

}  // namespace

// Each fails with the file's name and a reason, allocates nothing near what
// the file claims, and leaves neither output nor temporary file.
TEST_F(ToolInputTest, HostileInputsFailCleanly) {
  const QByteArray apng = bytesOf(fixture("ops.apng"));
  const struct {
    const char* name;
    QByteArray bytes;
    const char* error;
  } cases[] = {
      {"huge.gif", gifHeader(65535, 65535), "picture size 65535 x 65535 outside 1 x 1 .. 16384 x 16384"},
      {"huge.png", declaring(bytesOf(fixture("frame0.png")), 65535, 65535), "picture size 65535 x 65535 outside"},
      {"huge.apng", declaring(apng, 65535, 65535), "picture size 65535 x 65535"},
      {"endless.gif", endlessGifFrame(), "truncated file (GIF frame 0)"},
      {"cut.gif", bytesOf(fixture("gifsicle.gif")).left(200), "truncated file (GIF frame 2)"},
      {"cut.apng", apng.left(300), "truncated file (APNG frame 3)"},
      {"cut.webp", bytesOf(fixture("img2webp.webp")).left(150), "damaged WebP"},
      {"outside.apng", bytesOf(fixture("outside.apng")), "frame 4 x 4 at 6, 6 lies outside the 8 x 8 picture"},
      {"lying-count.apng", bytesOf(fixture("lying-count.apng")), "declares 7 frames but holds 5"},
      {"text.gif", QByteArray("just some text"), "not a GIF, PNG, JPEG or WebP file"},
      {"empty.png", QByteArray(), "empty file"},
  };
  QTemporaryDir inputs;
  for (const auto& c : cases) {
    const QString path = inputs.filePath(QString::fromLatin1(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    const ToolRun run = ToolRun::of({"encode", path, "-o", out("out.zyr")});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(run.err.contains(path + ": ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no output, no temporary file";
}
