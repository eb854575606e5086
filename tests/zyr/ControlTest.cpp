/*
 * Tests CZYRCtl, a control that makes its widget through ControlRegistry by class id and sends
 * every call as a dispatch id to the zyr::DispatchControl it made. The tests cover loading on
 * SetFileName, play states, bounded frame capture, scaled painting, seeking and stepping, and
 * partial repaints. ScriptedControl records each dispatch id and its arguments and answers from a
 * table. ControlTest gives each test a shown 320 by 240 window, a control with id 1000 created in
 * it, and a temporary folder where animationFile writes a moving-square animation.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "ZyrFixtures.h"
#include "player/CZYRCtl.h"
#include "zyr/control/ControlRegistry.h"
#include "zyr/control/DispatchControl.h"
#include "zyr/control/PlayerControl.h"

namespace {

// A control that records what reaches it and answers from a script.
class ScriptedControl : public zyr::DispatchControl {
 public:
  using zyr::DispatchControl::DispatchControl;
  // An id with no scripted answer gets a default QVariant from QHash::value.
  QVariant invoke(int dispid, const QVariantList& args) override {
    calls.append({dispid, args});
    return answers.value(dispid);
  }
  QList<QPair<int, QVariantList>> calls;
  QHash<int, QVariant> answers;
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const fixtures::Bytes& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  return path;
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(320, 240);
    window.show();
    // No class id is given, and the first test shows this makes a zyr::PlayerControl.
    ASSERT_TRUE(ctl.Create(QString(), QRect(0, 0, 0, 0), &window, 1000));
  }
  QString animationFile(int frames = 5) {
    animation = fixtures::movingSquare(16, 12, frames);
    // A non-ASCII file name, so loading must handle Unicode paths.
    return writeFile(dir, QStringLiteral("アニメ.zyr"), fixtures::encode(animation));
  }

  QTemporaryDir dir;
  QWidget window;
  CZYRCtl ctl;
  fixtures::Animation animation;
};

}  // namespace

TEST_F(ControlTest, CreatedByClassIdAndUnknownIdsFail) {
  EXPECT_TRUE(ctl.hasWindow());
  EXPECT_EQ(ctl.id(), 1000);
  EXPECT_TRUE(qobject_cast<zyr::PlayerControl*>(ctl.widget()));
  EXPECT_EQ(ctl.widget()->parentWidget(), &window);

  // A random class id is unregistered, so Create fails and every later call does nothing and
  // returns 0.
  CZYRCtl unknown;
  EXPECT_FALSE(unknown.Create(QString(), QRect(), &window, 1000, QUuid::createUuid()));
  EXPECT_FALSE(unknown.hasWindow());
  unknown.SetFileName(QStringLiteral("x.zyr"));
  unknown.Play();
  EXPECT_EQ(unknown.GetState(), 0);
  EXPECT_EQ(unknown.GetWidth(), 0);
}

TEST_F(ControlTest, EveryOperationTravelsByItsDispatchId) {
  const QUuid scriptedId = QUuid::createUuid();
  ScriptedControl* made = nullptr;
  // The factory keeps the control it makes in made, so the test can read its calls.
  zyr::ControlRegistry::registerClass(scriptedId, [&](QWidget* parent) { return made = new ScriptedControl(parent); });
  CZYRCtl scripted;
  ASSERT_TRUE(scripted.Create(QStringLiteral("name"), QRect(1, 2, 30, 40), &window, 7, scriptedId));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->geometry(), QRect(1, 2, 30, 40));
  // Answers keyed by dispatch id. Width, height and state are 16-bit, while the others are 32-bit.
  // The height of -2 shows that signed values pass through unchanged.
  made->answers = {{7, QVariant::fromValue<qint16>(640)}, {8, QVariant::fromValue<qint16>(-2)},
                   {9, QVariant::fromValue<qint16>(3)},   {16, QVariant::fromValue<qint32>(1)},
                   {17, QStringLiteral("about")}, {19, QVariant::fromValue<qint32>(5)},
                   {20, QVariant::fromValue<qint32>(300)}, {22, QVariant::fromValue<qint32>(83)}};
  // 44 bytes is exactly the 11 qint32s of buffer.
  qint32 size = 44, buffer[11] = {};
  scripted.SetFileName(QStringLiteral("a.zyr"));
  scripted.SetLoop(1);
  EXPECT_EQ(scripted.GetWidth(), 640);
  EXPECT_EQ(scripted.GetHeight(), -2);
  EXPECT_EQ(scripted.GetState(), 3);
  scripted.Pause();
  scripted.Play();
  scripted.Rewind();
  EXPECT_EQ(scripted.CaptureFrame(&size, buffer), 1);
  EXPECT_EQ(scripted.QueryString(), QStringLiteral("about"));
  scripted.SeekToFrame(12);
  scripted.StepFrame(-1);
  EXPECT_EQ(scripted.GetCurrentFrame(), 5);
  EXPECT_EQ(scripted.GetFrameCount(), 300);
  EXPECT_EQ(scripted.GetFrameTime(), 83);

  QList<int> ids;
  for (const auto& call : made->calls) ids << call.first;
  // The calls, in order: SetFileName 1, SetLoop 4, GetWidth 7, GetHeight 8, GetState 9, Pause 11,
  // Play 12, Rewind 13, CaptureFrame 16, QueryString 17, SeekToFrame 18, StepFrame 21,
  // GetCurrentFrame 19, GetFrameCount 20 and GetFrameTime 22. So calls[8] is the capture and
  // calls[10] the seek.
  EXPECT_EQ(ids, (QList<int>{1, 4, 7, 8, 9, 11, 12, 13, 16, 17, 18, 21, 19, 20, 22}));
  EXPECT_EQ(made->calls[10].second.value(0).toInt(), 12);
  EXPECT_EQ(made->calls[11].second.value(0).toInt(), -1);
  EXPECT_EQ(made->calls[0].second, QVariantList{QStringLiteral("a.zyr")});
  EXPECT_EQ(made->calls[1].second.value(0).toInt(), 1);
  // The capture's size and buffer pointers arrive as void* arguments, unchanged.
  EXPECT_EQ(made->calls[8].second.value(0).value<void*>(), &size);
  EXPECT_EQ(made->calls[8].second.value(1).value<void*>(), buffer);
  zyr::ControlRegistry::unregisterClass(scriptedId);
  // Once unregistered, the id creates nothing.
  EXPECT_FALSE(CZYRCtl().Create(QString(), QRect(), &window, 1, scriptedId));
}

TEST_F(ControlTest, SetFileNameLoadsAtOnce) {
  ctl.SetFileName(animationFile());
  EXPECT_EQ(ctl.GetWidth(), 16);
  EXPECT_EQ(ctl.GetHeight(), 12);
  // A freshly loaded file reports 2, the same state that seeks leave behind as paused.
  EXPECT_EQ(ctl.GetState(), 2);
  EXPECT_EQ(ctl.QueryString(), QStringLiteral("ZYR 1.1, 16 x 12, 5 frames, 0.140 s"));

  const QString damaged = writeFile(dir, QStringLiteral("damaged.zyr"), fixtures::Bytes(100, 7));
  // A missing file, 100 bytes that are not a ZYR file, and a folder each leave the control
  // unloaded, and Play then stays at 0.
  for (const QString& bad : {dir.filePath(QStringLiteral("missing.zyr")), damaged, dir.path()}) {
    ctl.SetFileName(bad);
    EXPECT_EQ(ctl.GetWidth(), 0) << bad.toStdString();
    EXPECT_EQ(ctl.GetHeight(), 0);
    EXPECT_EQ(ctl.GetState(), 0);
    EXPECT_TRUE(ctl.QueryString().startsWith(QStringLiteral("not loaded: ")));
    ctl.Play();
    EXPECT_EQ(ctl.GetState(), 0);
  }
}

TEST_F(ControlTest, PlaysThroughStatesOneToThreeAndNeverFinishesWhileLooping) {
  ctl.SetFileName(animationFile());
  ctl.SetLoop(0);
  ctl.Play();
  // Starts with the state right after Play and records each change until 3 appears.
  QList<short> seen{ctl.GetState()};
  EXPECT_TRUE(QTest::qWaitFor([&] {
    if (ctl.GetState() != seen.back()) seen << ctl.GetState();
    return seen.back() == 3;
  }, 5000));
  // Without looping, play goes from 1 straight to 3, with no other state between.
  EXPECT_EQ(seen, (QList<short>{1, 3}));

  ctl.SetLoop(1);
  ctl.Play();
  QElapsedTimer looping;
  looping.start();
  QList<short> states;
  while (looping.elapsed() < 500) {  // more than three rounds of 140 ms
    QTest::qWait(5);
    if (states.isEmpty() || states.back() != ctl.GetState()) states << ctl.GetState();
  }
  // With looping on, the state never leaves 1.
  EXPECT_EQ(states, QList<short>{1});
}

TEST_F(ControlTest, CaptureFrameNeverWritesPastItsSize) {
  ctl.SetFileName(animationFile());
  // A 40-byte header plus 16 × 12 × 4 = 768 pixel bytes, so 808.
  const qint32 needed = 16 * 12 * 4 + 40;
  auto capture = [&](qint32 size, qint32 room, qint32* result) {
    // One qint32 more than room bytes need, all set to a marker pattern, so any write past the
    // bytes given would show. For 808 bytes that is 203 ints.
    std::vector<qint32> buffer(std::size_t(room) / 4 + 1, 0x5A5A5A5A);
    *result = ctl.CaptureFrame(&size, buffer.data());
    return buffer;
  };
  qint32 result = 0;
  std::vector<qint32> sentinel(std::size_t(needed) / 4 + 1, 0x5A5A5A5A);
  // One byte short, the header alone, zero and negative sizes are all refused with 0, and the
  // buffer is left untouched.
  for (qint32 tooSmall : {needed - 1, 40, 0, -1}) {
    EXPECT_EQ(capture(tooSmall, needed, &result), sentinel) << tooSmall;
    EXPECT_EQ(result, 0);
  }
  // A null size pointer is refused as well.
  EXPECT_EQ(ctl.CaptureFrame(nullptr, sentinel.data()), 0);

  // 812 bytes of room gives a 204-int buffer. The bitmap fills the first 808 bytes and the last
  // int lies past it.
  std::vector<qint32> block = capture(needed + 4, needed + 4, &result);
  ASSERT_EQ(result, 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
  // The header fields as in a BITMAPINFOHEADER: its size, width, height, planes and bit count
  // sharing one word, and compression.
  EXPECT_EQ(block[0], 40);
  EXPECT_EQ(block[1], 16);
  EXPECT_EQ(block[2], 12) << "positive height: rows bottom-up";
  EXPECT_EQ(block[3], 1 | 32 << 16) << "one plane, 32 bits";
  EXPECT_EQ(block[4], 0) << "no compression";
  for (int row = 0; row < 12; ++row)
    EXPECT_EQ(0, std::memcmp(bytes + 40 + row * 64, animation.frames[0].data() + (11 - row) * 64, 64)) << row;
  EXPECT_EQ(block.back(), 0x5A5A5A5A) << "bytes past the bitmap stay as they were";

  ctl.SetFileName(QStringLiteral("/nonexistent.zyr"));
  // After a failed load, a capture writes nothing and returns 0.
  EXPECT_EQ(capture(needed, needed, &result), sentinel);
  EXPECT_EQ(result, 0);
}

TEST_F(ControlTest, PaintsTheFrameScaledToItsSize) {
  fixtures::Animation halves{4, 2, {fixtures::Bytes(4 * 2 * 4)}, {100}};
  // In each BGRA pixel, columns 0 and 1 set the red byte (2) and columns 2 and 3 set the blue byte
  // (0), so the left half is red and the right half blue.
  for (int i = 0; i < 8; ++i) halves.frames[0][std::size_t(i) * 4 + (i % 4 < 2 ? 2 : 0)] = 255;
  for (int i = 0; i < 8; ++i) halves.frames[0][std::size_t(i) * 4 + 3] = 255;
  ctl.SetFileName(writeFile(dir, QStringLiteral("halves.zyr"), fixtures::encode(halves)));
  // A 50-fold enlargement: x 10 and x 190 lie well inside each half, and x 100 sits on the border,
  // where smooth scaling blends.
  ctl.MoveWindow(QRect(10, 10, 200, 100));
  const QImage shot = ctl.widget()->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(200, 100));
  EXPECT_EQ(shot.pixelColor(10, 50), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(190, 50), QColor(0, 0, 255));
  const QColor middle = shot.pixelColor(100, 50);
  EXPECT_GT(middle.red(), 0) << "smooth, not nearest-pixel, scaling";
  EXPECT_GT(middle.blue(), 0);
}

TEST_F(ControlTest, SeeksAndStepsShowAndCaptureExactlyThatFrameAndPause) {
  ctl.SetFileName(animationFile());
  ctl.MoveWindow(QRect(0, 0, 16, 12));  // 1:1, so painted pixels are the frame's
  EXPECT_EQ(ctl.GetFrameCount(), 5);
  const qint32 needed = 16 * 12 * 4 + 40;
  auto shownAndCaptured = [&](std::uint32_t frame) {
    // Exactly 808 bytes, with no spare room.
    std::vector<qint32> block(std::size_t(needed) / 4);
    qint32 size = needed;
    EXPECT_EQ(ctl.CaptureFrame(&size, block.data()), 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data()) + 40;
    const QImage painted = ctl.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const fixtures::Bytes& expected = animation.frames[frame];
    for (int y = 0; y < 12; ++y) {
      // The capture is bottom-up while the frame is top-down, hence row 11-y.
      if (std::memcmp(bytes + (11 - y) * 64, expected.data() + y * 64, 64) != 0) return false;
      for (int x = 0; x < 16; ++x) {
        const std::uint8_t* p = expected.data() + (y * 16 + x) * 4;
        // Only opaque pixels are compared, since transparent ones show the background. Frame bytes
        // are BGRA, so red is p[2].
        if (p[3] == 255 && painted.pixel(x, y) != qRgb(p[2], p[1], p[0])) return false;
      }
    }
    return true;
  };
  const struct {
    bool seek;
    qint32 by;
    qint32 frame, ms;
  } moves[] = {{true, 2, 2, 50},    {false, 1, 3, 90}, {false, -1, 2, 50}, {true, 99, 4, 110},
               {false, 1, 4, 110}, {true, -5, 0, 0},  {false, 3, 3, 90}};
  ctl.Play();  // the first seek pauses it
  for (const auto& move : moves) {
    if (move.seek) {
      ctl.SeekToFrame(move.by);
    } else {
      ctl.StepFrame(move.by);
    }
    EXPECT_EQ(ctl.GetState(), 2) << move.by << ": paused";
    EXPECT_EQ(ctl.GetCurrentFrame(), move.frame) << move.by;
    EXPECT_EQ(ctl.GetFrameTime(), move.ms) << move.by;
    EXPECT_TRUE(shownAndCaptured(std::uint32_t(move.frame))) << move.by;
  }

  ctl.SetFileName(dir.filePath(QStringLiteral("missing.zyr")));
  // With no file loaded, stepping and seeking do nothing and every reading is 0.
  ctl.StepFrame(1);
  ctl.SeekToFrame(3);
  EXPECT_EQ(ctl.GetState(), 0);
  EXPECT_EQ(ctl.GetFrameCount(), 0);
  EXPECT_EQ(ctl.GetCurrentFrame(), 0);
  EXPECT_EQ(ctl.GetFrameTime(), 0);
}

namespace {

// Records the area of every paint the control gets.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      qint64 area = 0;
      // The region's rectangles do not overlap, so their sum is the painted area.
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += qint64(r.width()) * r.height();
      areas << area;
    }
    // Returning false lets every paint still reach the control.
    return false;
  }
  QList<qint64> areas;
};

}  // namespace

// Each frame repaints only what it changed; after a run of such frames the
// control must look exactly as one that painted the last frame afresh,
// scaled down and up, with the background showing through.
TEST_F(ControlTest, RepaintingWhatChangedLooksAsAFreshPaint) {
  const auto animation = fixtures::movingSquare(120, 80, 14);
  const QString played = writeFile(dir, QStringLiteral("played.zyr"), fixtures::encode(animation));
  // A one-frame file holding only the last frame, painted afresh for comparison.
  const fixtures::Animation last{120, 80, {animation.frames.back()}, {100}};
  const QString still = writeFile(dir, QStringLiteral("still.zyr"), fixtures::encode(last));
  // Odd sizes, one smaller and one larger than 120 by 80, so that scaling is tested both down and
  // up.
  for (const QSize size : {QSize(97, 61), QSize(301, 187)}) {
    window.resize(size + QSize(20, 20));
    ctl.MoveWindow(QRect(QPoint(0, 0), size));
    // The same background colour is set on both controls, so see-through pixels match.
    ctl.widget()->setPalette(QPalette(QColor(30, 140, 90)));
    ctl.SetFileName(played);
    // Lets the paint from loading pass before recording, so only paints during play are counted.
    QTest::qWait(50);
    PaintRecorder recorder;
    ctl.widget()->installEventFilter(&recorder);
    ctl.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.GetState() == 3; }, 5000));
    // Lets the last frame's repaint arrive before the recorder is removed.
    QTest::qWait(50);
    ctl.widget()->removeEventFilter(&recorder);
    const qint64 whole = qint64(size.width()) * size.height();
    // At least one paint covered less than half the control.
    EXPECT_TRUE(std::any_of(recorder.areas.begin(), recorder.areas.end(), [&](qint64 a) { return a < whole / 2; }))
        << "frames repainted only a part";
    const QImage repainted = ctl.widget()->grab().toImage();

    // A second control in the same window that shows only the still file.
    CZYRCtl fresh;
    ASSERT_TRUE(fresh.Create(QString(), QRect(QPoint(0, 0), size), &window, 1001));
    fresh.widget()->setPalette(QPalette(QColor(30, 140, 90)));
    fresh.SetFileName(still);
    const QImage painted = fresh.widget()->grab().toImage();
    ASSERT_EQ(repainted.size(), painted.size());
    EXPECT_EQ(repainted, painted) << size.width() << " x " << size.height();
  }
}
