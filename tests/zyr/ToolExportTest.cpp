// `zyr export`: frames out as an animated WebP or a folder of PNGs, and back
// in through `zyr encode` unchanged.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ToolRun.h"
#include "support/FullDisk.h"

namespace {

// Frames of 6 x 5 pixels in R, G, B, A order that change in places, with
// translucent pixels and invisible ones that still carry a colour.
QByteArray rawFrames(int count) {
  // Frame f colours its first f * 6 pixels (its first f rows, six pixels wide) green 250 and the
  // rest 10, and puts f * 40 in blue everywhere, so frames differ in some places and in all
  // others.
  QByteArray bytes;
  for (int f = 0; f < count; ++f)
    for (int p = 0; p < 30; ++p) {
      // Alpha cycles with p % 5: 0 gives 0 (invisible but coloured), 1 gives 100, the rest 255;
      // pixel 6 is translucent, pixel 10 invisible.
      const int alpha = p % 5 == 0 ? 0 : (p % 5 == 1 ? 100 : 255);
      const char pixel[4] = {char(p * 8), char(p < f * 6 ? 250 : 10), char(f * 40), char(alpha)};
      bytes.append(pixel, 4);
    }
  return bytes;
}

class ToolExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 25 frames/s: 40 ms each, so PNGs brought back with --delay 40 match too.
    const ToolRun run = ToolRun::of({"encode", "--raw", "6x5", "--fps", "25", "-", "-o", out("in.zyr")}, rawFrames(4));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The reference is what the ZYR reader decodes from in.zyr, not the raw bytes, so each round
    // trip is judged against the decoder's own output.
    original = ZyrFrames::read(out("in.zyr"));
    ASSERT_EQ(original.pictures.size(), 4u);
  }
  QString out(const QString& name) const { return dir.filePath(name); }

  // QImage equality compares every stored pixel, so invisible pixels must keep their colour
  // through export and encode too.
  void expectSameAsOriginal(const QString& path) {
    const ZyrFrames back = ZyrFrames::read(path);
    EXPECT_EQ(back.durations, original.durations);
    ASSERT_EQ(back.pictures.size(), original.pictures.size());
    for (std::size_t i = 0; i < back.pictures.size(); ++i) EXPECT_EQ(back.pictures[i], original.pictures[i]) << i;
  }

  // Each test gets a new temporary folder, removed with the fixture.
  QTemporaryDir dir;
  ZyrFrames original;
};

}  // namespace

TEST_F(ToolExportTest, WebpExportEncodesBackToTheSameFrames) {
  const ToolRun exported = ToolRun::of({"export", out("in.zyr"), "-o", out("anim.webp")});
  ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
  const ToolRun encoded = ToolRun::of({"encode", out("anim.webp"), "-o", out("back.zyr")});
  ASSERT_EQ(encoded.status, 0) << encoded.err.toStdString();
  expectSameAsOriginal(out("back.zyr"));
}

TEST_F(ToolExportTest, FolderExportEncodesBackToTheSameFrames) {
  // The trailing slash asks for a folder of PNGs instead of a WebP file.
  const ToolRun exported = ToolRun::of({"export", out("in.zyr"), "-o", out("frames/")});
  ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
  const QStringList names = QDir(out("frames")).entryList(QDir::Files, QDir::Name);
  // Names are padded to five digits and listed by name, so their order is the frame order passed
  // to encode below.
  ASSERT_EQ(names, (QStringList{"frame-00000.png", "frame-00001.png", "frame-00002.png", "frame-00003.png"}));
  QStringList args{"encode"};
  for (const QString& name : names) args << out("frames/" + name);
  // PNGs carry no durations, so --delay 40 supplies the 40 ms each frame had at 25 frames/s.
  const ToolRun encoded = ToolRun::of(args + QStringList{"--delay", "40", "-o", out("back.zyr")});
  ASSERT_EQ(encoded.status, 0) << encoded.err.toStdString();
  expectSameAsOriginal(out("back.zyr"));
}

TEST_F(ToolExportTest, FailedExportsSayWhyAndLeaveNothing) {
  // A plain file in place of a folder, so creating anything inside "file/" must fail.
  QFile blocker(out("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const struct {
    QStringList args;
    const char* error;
  } cases[] = {
      {{out("in.zyr"), "-o", out("anim.gif")}, "output must end in .webp or be a folder"},
      {{out("missing.zyr"), "-o", out("anim.webp")}, "cannot open"},
      {{out("file"), "-o", out("anim.webp")}, "not a ZYR file"},
      {{out("in.zyr"), "-o", out("file/anim.webp")}, "cannot create"},
      {{out("in.zyr"), "-o", out("file/sub/")}, "cannot create folder"},
  };
  // Each mistake exits with 1 and names its reason on standard error.
  for (const auto& c : cases) {
    const ToolRun run = ToolRun::of(QStringList{"export"} + c.args);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
  }
  {
    FullDisk full(40);  // less than either output needs; the tool inherits the limit
    // Both output kinds are tried under the same limit: the WebP file and the folder of PNGs.
    for (const QString& target : {out("anim.webp"), out("frames/")}) {
      const ToolRun run = ToolRun::of({"export", out("in.zyr"), "-o", target});
      EXPECT_EQ(run.status, 1) << target.toStdString();
      EXPECT_TRUE(run.err.contains("cannot write")) << run.err.toStdString();
    }
  }
  EXPECT_TRUE(QDir(out("frames")).isEmpty()) << "the PNGs written before the failure are removed";
  QDir(out("frames")).removeRecursively();
  // Hidden entries are listed too, so a leftover temporary file or anim.webp would show up; only
  // the blocker and the input may remain.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"file", "in.zyr"}));
}
