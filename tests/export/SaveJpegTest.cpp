/*
 * Tests the main window's save-JPEG command end to end. The fixture writes a sample animation,
 * loads it, waits until it plays, then queues a path and quality in ScriptedDialogs and triggers
 * ID_SAVE_JPEG. The scripted dialogs record each file request and each quality offered, so a test
 * checks both what the frame asked and what it kept in m_nJpegQuality and m_strJpegPath. With no
 * answer queued the scripted dialog acts as cancelled.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "app/CMainFrame.h"
#include "player/CZyrForm.h"
#include "player/PlayerFixtures.h"
#include "support/FrameHarness.h"
#include "zyr/player/PlayState.h"

using namespace cmd;

namespace {

// A main window playing a real 64 × 48 animation, exporting through
// scripted dialogs.
class SaveJpeg : public ::testing::Test {
 protected:
  // Declared first, since frame and dialogs are references into it and members are initialized in
  // declaration order.
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  ScriptedDialogs& dialogs = harness.dialogs();
  QTemporaryDir dir;

  QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  void play() {
    const QString sample = file("clip.zyr");
    // A failed ASSERT in this void helper only returns from it, leaving the calling test to go on.
    ASSERT_TRUE(writeSample(sample.toUtf8(), 64, 48, 100));
    frame.AddPathToList(sample);
    // AddPathToList may return before playback starts, so the state is polled for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return frame.m_pPlayerView->m_player.GetState() == zyr::PS_PLAYING; }, 5000));
  }
  void exportAs(const QString& path, int quality) {
    dialogs.jpegAnswers.append({path, quality});
    frame.commandAction(ID_SAVE_JPEG)->trigger();
  }
};

}  // namespace

TEST_F(SaveJpeg, WithNothingLoadedNothingAtAllHappens) {
  dialogs.jpegAnswers.append({file("never.jpg"), 80});
  frame.commandAction(ID_SAVE_JPEG)->trigger();
  // The queued answer stays unused; no request means the command never opened the dialog.
  EXPECT_TRUE(dialogs.fileRequests.isEmpty()) << "no dialog";
  EXPECT_EQ(frame.m_nJpegQuality, 50);
  EXPECT_TRUE(frame.m_strJpegPath.isEmpty());
}

// The first export offers an empty path and the default quality 50, asks no overwrite question and
// requires the folder; the file has the animation's 64 × 48 size. The second export to the same
// path offers that path and 80, and replaces the file with a smaller quality-5 one.
TEST_F(SaveJpeg, SavesThePlayingFrameAtTheAnimationsSizeAndKeepsTheChoices) {
  play();
  const QString first = file("shot.jpg");
  exportAs(first, 80);
  ASSERT_EQ(dialogs.fileRequests.size(), 1);
  const FileDialogRequest& request = dialogs.fileRequests.first();
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("jpg"));
  EXPECT_TRUE(request.initialPath.isEmpty());
  EXPECT_FALSE(request.overwritePrompt) << "an existing file is replaced without asking";
  EXPECT_TRUE(request.pathMustExist) << "a folder that is not there is refused by the dialog";
  EXPECT_EQ(dialogs.jpegQualitiesGiven.first(), 50);
  EXPECT_EQ(QImageReader(first).size(), QSize(64, 48));
  EXPECT_EQ(frame.m_nJpegQuality, 80);
  EXPECT_EQ(frame.m_strJpegPath, first);

  const qint64 sizeAt80 = QFileInfo(first).size();
  exportAs(first, 5);
  EXPECT_EQ(dialogs.fileRequests.last().initialPath, first) << "the second export proposes the first path";
  EXPECT_EQ(dialogs.jpegQualitiesGiven.last(), 80);
  EXPECT_LT(QFileInfo(first).size(), sizeAt80) << "replaced by the quality-5 picture";
}

TEST_F(SaveJpeg, CancellingKeepsQualityAndPath) {
  play();
  frame.commandAction(ID_SAVE_JPEG)->trigger();  // no answer queued: cancelled
  EXPECT_EQ(dialogs.fileRequests.size(), 1);
  EXPECT_EQ(frame.m_nJpegQuality, 50);
  EXPECT_TRUE(frame.m_strJpegPath.isEmpty());
}

// 150 is offered to the dialog unchanged; the writer produces no file, yet quality and path are
// still stored. A missing folder likewise writes nothing but updates the path, and the window
// stays open.
TEST_F(SaveJpeg, ChoicesAreKeptWhenTheWriterRefuses) {
  play();
  frame.m_nJpegQuality = 150;  // as a settings file may hold it
  const QString refused = file("refused.jpg");
  exportAs(refused, 150);
  EXPECT_EQ(dialogs.jpegQualitiesGiven.first(), 150);
  EXPECT_FALSE(QFile::exists(refused));
  EXPECT_EQ(frame.m_nJpegQuality, 150);
  EXPECT_EQ(frame.m_strJpegPath, refused);

  const QString nowhere = file("no/such/folder/shot.jpg");
  exportAs(nowhere, 50);
  EXPECT_FALSE(QFile::exists(nowhere));
  EXPECT_EQ(frame.m_strJpegPath, nowhere);
  EXPECT_TRUE(frame.isVisible());
}
