/*
 * Plays a generated 64 x 48 ZYR clip of 30 frames in a real main window. It checks frame stepping
 * by key and by menu command, JPEG export of the shown frame, and full-screen mode. The status
 * bar's position pane, read as text like "4 / 30  0.16 s", tells which frame the player shows, and
 * exported pictures are compared with frames decoded straight from the file.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "PlayerFixtures.h"
#include "app/CMainFrame.h"
#include "app/SettingsFile.h"
#include "browser/CFolderTreeCtrl.h"
#include "browser/CTreeForm.h"
#include "player/CZyrForm.h"
#include "player/PlayerLayout.h"
#include "support/FrameHarness.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/FileSource.h"
#include "zyr/player/PlayState.h"

using namespace cmd;

namespace {

constexpr int kFrames = 30;
constexpr int kFrameMs = 40;

// A main window playing a real 64 x 48 animation of 30 frames of 40 ms.
class FrameSteps : public ::testing::Test {
 protected:
  // Waits up to five seconds for the added clip to start, so every test begins in PS_PLAYING.
  void SetUp() override {
    ASSERT_TRUE(writeSample(sample.toUtf8(), 64, 48, kFrames, kFrameMs));
    frame.AddPathToList(sample);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().GetState() == zyr::PS_PLAYING; }, 5000));
  }

  CZYRCtl& player() { return frame.m_pPlayerView->m_player; }
  QString pane() { return frame.positionPane()->text(); }
  // The pane's first space-separated field is the frame number; toInt gives 0 when there is no
  // number.
  int shownInPane() { return pane().section(QLatin1Char(' '), 0, 0).toInt(); }
  // A key as the user types it into the widget with the focus.
  void type(QWidget* focus, Qt::Key key) {
    focus->setFocus();
    QTest::keyClick(focus, key);
  }
  // The frame's pixels as the file holds them, red, green, blue.
  QImage frameOfFile(int number) {
    // Opens a reader and decoder of its own on the clip, separate from the player; any failed step
    // returns a null image.
    std::unique_ptr<zyr::FileSource> file;
    auto reader = std::make_shared<zyr::Reader>();
    zyr::Status status = zyr::FileSource::open(sample.toStdString(), file);
    if (status) status = reader->open(std::shared_ptr<const zyr::ByteSource>(std::move(file)));
    zyr::Decoder decoder(reader);
    if (status) status = decoder.seek(std::uint32_t(number));
    if (!status) return {};
    // The QImage only wraps the decoder's buffer, so copy() takes the pixels before the decoder is
    // destroyed. Each row is 64 pixels of 4 bytes.
    return QImage(decoder.pixels(), 64, 48, 64 * 4, QImage::Format_RGB32).copy();
  }
  // Sum of squared differences of two pictures of the same size.
  static double difference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) sum += d * d;
      }
    return sum;
  }
  // The saved JPEG is frame `number`: nearer to it than to the frames beside it.
  void expectJpegIsFrame(const QString& jpeg, int number) {
    const QImage saved = QImage(jpeg).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), QSize(64, 48));
    // A JPEG is never exact, so the frame is identified by staying within the error bound and
    // being closer than either neighbour.
    const double error = difference(saved, frameOfFile(number));
    // Most of JPEG's error here is the halved colour resolution at the edges
    // of the 6-pixel square and of the wrapping blue ramp.
    EXPECT_LT(error / (64 * 48 * 3), 200.0) << "within JPEG error of frame " << number;
    for (int beside : {number - 1, number + 1}) {
      // Frames 0 and 29 have only one neighbour.
      if (beside < 0 || beside >= kFrames) continue;
      EXPECT_LT(error, difference(saved, frameOfFile(beside))) << "frame " << beside;
    }
  }

  // Members are built in declaration order, so dir comes before sample, which needs dir's path.
  QTemporaryDir dir;
  const QString sample = dir.filePath(QStringLiteral("clip.zyr"));
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
};

}  // namespace

TEST_F(FrameSteps, KeysStepFramesAndThePaneFollows) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownInPane() > 0 && pane().contains(QStringLiteral(" / 30  ")); }, 3000))
      << "the pane counts as it plays; it shows " << pane().toStdString();
  QWidget* view = frame.m_pPlayerView;
  QWidget* tree = frame.m_pTreeForm->m_wndTree;
  // Time is the frame number times 40 ms, so frame 29 shows 1.16 s. Period steps forward and comma
  // steps back even while the tree has focus. In the view, Home and End go to frames 0 and 29.
  const struct {
    QWidget* focus;
    Qt::Key key;
    const char* text;
  } keys[] = {
      {view, Qt::Key_Home, "0 / 30  0.00 s"},   {tree, Qt::Key_Period, "1 / 30  0.04 s"},
      {view, Qt::Key_Period, "2 / 30  0.08 s"}, {view, Qt::Key_Period, "3 / 30  0.12 s"},
      {tree, Qt::Key_Comma, "2 / 30  0.08 s"},  {view, Qt::Key_End, "29 / 30  1.16 s"},
      {view, Qt::Key_Period, "29 / 30  1.16 s"},  // the last frame stays
      {tree, Qt::Key_Home, "29 / 30  1.16 s"},    // Home in the tree is the tree's own
      {view, Qt::Key_Comma, "28 / 30  1.12 s"},
  };
  for (const auto& k : keys) {
    type(k.focus, k.key);
    EXPECT_EQ(pane(), QString::fromUtf8(k.text)) << k.text;
    // Every step leaves playback paused.
    EXPECT_EQ(player().GetState(), zyr::PS_PAUSED) << k.text;
  }
  QTest::qWait(300);
  EXPECT_EQ(pane(), QStringLiteral("28 / 30  1.12 s")) << "paused: it stays";
}

TEST_F(FrameSteps, MenuItemsStepAndExportSavesTheFrameThePaneShows) {
  // First frame, then five steps forward and one back, ends on frame 4, shown as 0.16 s.
  for (int id : {ID_FIRST_FRAME, ID_STEP_FORWARD, ID_STEP_FORWARD, ID_STEP_FORWARD, ID_STEP_FORWARD,
                 ID_STEP_FORWARD, ID_STEP_BACK}) {
    frame.commandAction(id)->trigger();
  }
  EXPECT_EQ(pane(), QStringLiteral("4 / 30  0.16 s"));
  const QString stepped = dir.filePath(QStringLiteral("stepped.jpg"));
  // The queued answer for the JPEG dialog: the path and a quality of 95.
  harness.dialogs().jpegAnswers.append({stepped, 95});
  frame.commandAction(ID_SAVE_JPEG)->trigger();
  expectJpegIsFrame(stepped, 4);

  // While it plays the pane shows the frame captured, not the one after.
  frame.commandAction(ID_PLAY)->trigger();
  QTest::qWait(250);
  const QString playing = dir.filePath(QStringLiteral("playing.jpg"));
  harness.dialogs().jpegAnswers.append({playing, 95});
  frame.commandAction(ID_SAVE_JPEG)->trigger();
  const int shown = shownInPane();
  // Playback starts from frame 4, so after 250 ms the pane has moved past it.
  EXPECT_GT(shown, 4);
  expectJpegIsFrame(playing, shown);
}

TEST_F(FrameSteps, FullScreenShowsThePaneAloneAndComesBackAsItWas) {
  frame.commandAction(ID_LAST_FRAME)->trigger();
  CZyrForm* view = frame.m_pPlayerView;
  QSplitter* splitter = frame.m_wndSplitter;
  const QList<int> sizes = splitter->sizes();
  const QRect window = frame.geometry();
  QWidget* control = player().widget();
  const QRect inPane = control->geometry();

  frame.commandAction(ID_VIEW_FULL_SCREEN)->trigger();
  ASSERT_TRUE(frame.IsFullScreen());
  QWidget* full = view->window();
  // Full screen moves the view into a window of its own.
  ASSERT_NE(full, &frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
  const QRect screen = frame.screen()->geometry();
  EXPECT_TRUE(full->isFullScreen());
  EXPECT_EQ(full->geometry(), screen);
  EXPECT_EQ(control->geometry(), PlaceFullScreenPlayer(64, 48, screen.width(), screen.height()))
      << "1:1 in the middle of the screen";
  const QImage shot = full->grab().toImage();
  // The corner pixel shows the view's background colour around the centred picture.
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(view->m_red, view->m_green, view->m_blue)) << "the background around";
  EXPECT_EQ(pane(), QStringLiteral("29 / 30  1.16 s"));
  type(view, Qt::Key_Comma);
  EXPECT_EQ(pane(), QStringLiteral("28 / 30  1.12 s")) << "steps go on in full screen";

  type(view, Qt::Key_Escape);
  EXPECT_FALSE(frame.IsFullScreen());
  EXPECT_EQ(view->window(), &frame);
  // Escape puts the view back as the splitter's second pane, with the sizes and window geometry it
  // had before.
  EXPECT_EQ(splitter->indexOf(view), 1);
  EXPECT_EQ(splitter->sizes(), sizes);
  EXPECT_EQ(frame.geometry(), window);
  // The player control returns to its place in the pane only later, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return control->geometry() == inPane; }, 2000)) << "80 % of the pane again";

  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &frame; }, 2000));
  type(view, Qt::Key_F11);
  ASSERT_TRUE(frame.IsFullScreen());
  view->window()->close();  // as the window manager would
  EXPECT_FALSE(frame.IsFullScreen()) << "closing the full screen only leaves it";
  EXPECT_TRUE(frame.isVisible());
}

// Full screen is no window state of the main window: closing in it stores
// the window as it was.
TEST_F(FrameSteps, ClosingInFullScreenStoresTheWindowAsItWas) {
  frame.setGeometry(100, 80, 900, 600);
  const QRect normal = frame.geometry();
  frame.commandAction(ID_VIEW_FULL_SCREEN)->trigger();
  ASSERT_TRUE(frame.IsFullScreen());
  // Closing while in full screen writes the settings, and they must hold the window as it was
  // before full screen.
  harness.close();
  SettingsValues values;
  ASSERT_TRUE(settings::read(settings::filePath(), values));
  EXPECT_EQ(values.placement.showCmd, 1);
  const auto& r = values.placement.rcNormalPosition;
  // The stored right and bottom are exclusive while QRect's are inclusive. The window at 100, 80,
  // 900 x 600 is stored with right 1000 and bottom 680, and subtracting 1 rebuilds the same
  // rectangle.
  EXPECT_EQ(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), normal);
}
