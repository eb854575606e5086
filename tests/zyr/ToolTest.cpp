/*
 * Runs the zyr program end to end for its encode, info, extract, sample and help commands, and
 * checks exit status, printed text and the pixels of the files it writes. Each test works in its
 * own temporary folder, and `argb` turns any written picture into a size and ARGB32 pixel list so
 * that files stored differently still compare by content. Mistakes are expected on standard error
 * with status 2 for usage errors and 1 for errors while running, while help goes to standard
 * output with status 0. The full-disk test checks that a failing write leaves the existing files
 * byte for byte as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "ToolRun.h"
#include "support/FullDisk.h"

namespace {

const QString kFixtures = QStringLiteral(PELMORA_SOURCE_DIR "/tests/zyr/fixtures");

// Runs the program with nothing on its standard input.
ToolRun zyr(const QStringList& args) { return ToolRun::of(args); }

// The picture's size and pixels, whatever format and colour space it was stored in.
std::pair<QSize, std::vector<QRgb>> argb(const QString& path) {
  // Converting first makes indexed, RGB or ARGB storage of the same pixels compare equal.
  const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
  std::vector<QRgb> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
  return {image.size(), pixels};
}

class ToolTest : public ::testing::Test {
 protected:
  QString out(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

}  // namespace

// anim.gif was made from frame0..5.png with its frames cut down to the
// changed rectangles, so the GIF reader has to rebuild each frame. Both
// formats the writer offers keep every pixel.
TEST_F(ToolTest, GifFramesSurviveEncodeAndExtractPixelForPixel) {
  const struct {
    QStringList options;
    const char* format;
    const char* encoding;  // one of the encodings info lists
  } ways[] = {{{}, "format: ZYR 1.1", "indexed"}, {{"--format", "1.0"}, "format: ZYR 1.0", "row delta (1.0)"}};
  for (const auto& way : ways) {
    const ToolRun encoded =
        zyr(QStringList{"encode", kFixtures + "/anim.gif", "-o", out("anim.zyr")} + way.options);
    ASSERT_EQ(encoded.status, 0) << encoded.err.toStdString();
    const ToolRun info = zyr({QStringLiteral("info"), out("anim.zyr")});
    ASSERT_EQ(info.status, 0);
    EXPECT_TRUE(info.out.contains(way.format)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(way.encoding)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("size: 48 x 32")) << info.out.toStdString();
    // The newline keeps "frames: 6" from matching a longer count such as 60.
    EXPECT_TRUE(info.out.contains("frames: 6\n"));
    EXPECT_TRUE(info.out.contains("durations: 70 to 250 ms"));
    // The total is the sum of the six frame durations, 1020 ms, printed in seconds with three
    // decimals.
    EXPECT_TRUE(info.out.contains("total time: 1.020 s"));
    for (int i = 0; i < 6; ++i) {
      const QString png = out(QStringLiteral("f%1.png").arg(i));
      ASSERT_EQ(zyr({QStringLiteral("extract"), out("anim.zyr"), QString::number(i), "-o", png}).status, 0);
      // Every extracted frame must match its source PNG pixel for pixel, for both formats.
      EXPECT_EQ(argb(png), argb(kFixtures + QStringLiteral("/frame%1.png").arg(i))) << way.format << " frame " << i;
    }
  }
}

TEST_F(ToolTest, StillPicturesBecomeFramesOfTheGivenDelay) {
  QImage other(48, 32, QImage::Format_RGB32);
  other.fill(QColor(10, 200, 30));
  ASSERT_TRUE(other.save(out("other.jpg"), "JPEG", 90));
  const ToolRun encoded = zyr({QStringLiteral("encode"), kFixtures + "/frame0.png", out("other.jpg"), "--delay", "40",
                           "-o", out("two.zyr")});
  ASSERT_EQ(encoded.status, 0) << encoded.err.toStdString();
  EXPECT_TRUE(zyr({QStringLiteral("info"), out("two.zyr")}).out.contains("durations: 40 ms each"));
  ASSERT_EQ(zyr({QStringLiteral("extract"), out("two.zyr"), "1", "-o", out("back.png")}).status, 0);
  // The comparison is against the JPEG as decoded, not the fill colour, since JPEG may change
  // pixels; the encoder must keep what it read.
  EXPECT_EQ(argb(out("back.png")), argb(out("other.jpg")));
  ASSERT_EQ(zyr({QStringLiteral("extract"), out("two.zyr"), "0", "-o", out("first.jpg")}).status, 0);
  // Extracting to .jpg is lossy, so only the size is checked.
  EXPECT_EQ(QImage(out("first.jpg")).size(), QSize(48, 32));
}

TEST_F(ToolTest, SamplesAreListedAndWritten) {
  const ToolRun list = zyr({QStringLiteral("sample"), "--list"});
  ASSERT_EQ(list.status, 0);
  // Sample names include non-ASCII ones, so the listing must come out as UTF-8.
  for (const char* name : {"hd-orbits-1080p60", "bouncing-ball", "静止画", "時計"})
    EXPECT_TRUE(list.out.contains(QString::fromUtf8(name))) << name;
  ASSERT_EQ(zyr({QStringLiteral("sample"), QStringLiteral("静止画"), "-o", out("still.zyr")}).status, 0);
  // A single still frame must be counted as a key frame.
  EXPECT_TRUE(zyr({QStringLiteral("info"), out("still.zyr")}).out.contains("frames: 1\n  key frames: 1\n"));
}

TEST_F(ToolTest, MistakesGoToStderrWithFailureStatus) {
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::red);
  small.save(out("small.png"));
  const QString gif = kFixtures + "/anim.gif";
  const struct {
    QStringList args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "usage: zyr COMMAND"},
      {{"frobnicate"}, 2, "unknown command frobnicate"},
      {{"encode", gif}, 2, "usage: zyr encode"},
      {{"encode", out("missing.gif"), "-o", out("x.zyr")}, 1, "cannot read picture"},
      {{"encode", gif, out("small.png"), "-o", out("x.zyr")}, 1, "size 8 x 8 differs from 48 x 32"},
      {{"encode", gif, "--delay", "0", "-o", out("x.zyr")}, 1, "--delay must be 1..3600000"},
      {{"info", gif}, 1, "not a ZYR file"},
      {{"info"}, 2, "usage: zyr info"},
      {{"extract", out("missing.zyr"), "0", "-o", out("x.png")}, 1, "cannot open"},
      {{"extract", gif, "0", "-o", out("x.bmp")}, 1, "must end in .png, .jpg or .jpeg"},
      {{"sample", "nothing", "-o", out("x.zyr")}, 1, "no sample named nothing"},
      {{"sample"}, 2, "usage: zyr sample"},
  };
  for (const auto& c : cases) {
    // Status 2 marks a wrong command line, 1 a failure while running.
    const ToolRun run = zyr(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
  }
  // Several failing cases name x.zyr as output; none may leave it behind.
  EXPECT_FALSE(QFile::exists(out("x.zyr"))) << "a failed encode leaves no file";

  ASSERT_EQ(zyr({QStringLiteral("encode"), gif, "-o", out("a.zyr")}).status, 0);
  // Frames count from 0, so 6 is one past the last of the six.
  const ToolRun beyond = zyr({QStringLiteral("extract"), out("a.zyr"), "6", "-o", out("x.png")});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_TRUE(beyond.err.contains("no frame 6 (the file has 6)")) << beyond.err.toStdString();
  // Help is not a mistake: it exits 0 and starts standard output with the command's usage line.
  for (const char* command : {"encode", "export", "info", "extract", "sample"}) {
    const ToolRun help = zyr({QString::fromLatin1(command), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: zyr %1").arg(command))) << command;
  }
}

// On a full disk neither encode nor extract may put a cut-off file in the
// place of the one there: each fails and leaves the old file, alone.
TEST_F(ToolTest, AFullDiskLeavesTheOldFileAndFails) {
  const QString gif = kFixtures + "/anim.gif";
  ASSERT_EQ(zyr({QStringLiteral("encode"), gif, "-o", out("a.zyr")}).status, 0);
  ASSERT_EQ(zyr({QStringLiteral("extract"), out("a.zyr"), "5", "-o", out("f.png")}).status, 0);
  const auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray zyrBefore = bytesOf(out("a.zyr"));
  const QByteArray pngBefore = bytesOf(out("f.png"));
  ToolRun encoded, extracted;
  {
    FullDisk full(200);  // the files need more than that; the tool inherits the limit
    // The new delay makes the would-be file differ from the old one, so any bytes written over
    // a.zyr would show.
    encoded = zyr({QStringLiteral("encode"), gif, "--delay", "50", "-o", out("a.zyr")});
    // Extract reads a.zyr, which is still the old file since encode failed.
    extracted = zyr({QStringLiteral("extract"), out("a.zyr"), "0", "-o", out("f.png")});
  }
  EXPECT_EQ(encoded.status, 1);
  EXPECT_TRUE(encoded.err.contains("cannot write")) << encoded.err.toStdString();
  EXPECT_EQ(extracted.status, 1);
  EXPECT_TRUE(extracted.err.contains("cannot write")) << extracted.err.toStdString();
  EXPECT_EQ(bytesOf(out("a.zyr")), zyrBefore);
  EXPECT_EQ(bytesOf(out("f.png")), pngBefore);
  // Hidden files are listed too, so a temporary file left by either command would appear beside
  // the two old ones.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.zyr", "f.png"}));
}
