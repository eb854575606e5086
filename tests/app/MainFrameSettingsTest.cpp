/*
 * Tests how the main window reads its settings file at start and writes it at close. It covers
 * defaults on a first run, window placement, stored values that are replaced, a failed write at
 * close, and the recent-files submenu. Each test uses its own TempConfig. The inner blocks destroy
 * the harness, so the close-time write has finished before the file is read.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/CMainFrame.h"
#include "support/FrameHarness.h"
#include "support/FullDisk.h"

using namespace cmd;

namespace {

// ASSERT_* inside a void helper ends only the helper, not the calling test.
void writeSettings(const TempConfig& config, const QByteArray& text) {
  QFile file(config.settingsFile());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray readSettings(const TempConfig& config) {
  QFile file(config.settingsFile());
  // A missing or unreadable file reads as empty.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMenu* fileMenu(CMainFrame& frame) { return frame.menuBar()->actions().at(0)->menu(); }

// Position 9 holds the recent-files item: four file items, a separator, three print items and a
// separator come before it.
QAction* recentItem(CMainFrame& frame) { return fileMenu(frame)->actions().at(9); }

}  // namespace

TEST(MainFrameSettings, FirstRunUsesDefaultsAndWritesTheFileAtClose) {
  TempConfig config;
  {
    FrameHarness harness(config);
    EXPECT_EQ(harness.frame().m_nJpegQuality, 50);
    EXPECT_FALSE(recentItem(harness.frame())->isEnabled());
    harness.close();
  }
  const QByteArray written = readSettings(config);
  // The file starts with these three keys in this order. No save path is written when none was
  // set.
  EXPECT_TRUE(written.startsWith("WinLength=44\nWinFlags=0\nShowCmd=1\n"));
  EXPECT_TRUE(written.contains("JpegCompLevel=50\n"));
  EXPECT_FALSE(written.contains("JpegSavePath"));
  // 0x0077 masks the group and other bits of QFileDevice::Permissions, so only the owner may
  // access the file.
  EXPECT_EQ(QFileInfo(config.settingsFile()).permissions() & 0x0077, 0);
}

TEST(MainFrameSettings, MaximizedAtCloseOpensRestoredAtItsNormalRectangle) {
  TempConfig config;
  QRect normal;
  {
    FrameHarness harness(config);
    harness.frame().setGeometry(120, 90, 700, 500);
    normal = harness.frame().geometry();
    harness.frame().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.frame().isMaximized(); }, 2000));
    harness.close();
  }
  // ShowCmd=3 is stored for a window closed maximized. The reopened window still shows normal at
  // the rectangle it had before maximizing, with showCmd 1.
  EXPECT_TRUE(readSettings(config).contains("ShowCmd=3\n"));
  FrameHarness reopened(config);
  EXPECT_FALSE(reopened.frame().isMaximized());
  EXPECT_EQ(reopened.frame().geometry(), normal);
  EXPECT_EQ(reopened.frame().m_wndPlacement.showCmd, 1);
}

TEST(MainFrameSettings, StoredLengthIsReplacedAndOffScreenPlacementComesBack) {
  TempConfig config;
  writeSettings(config,
                "WinLength=5\nNormalPositionT=-5000\nNormalPositionB=-4600\n"
                "NormalPositionR=-4400\nNormalPositionL=-5000\nJpegCompLevel=150\n");
  FrameHarness harness(config);
  // The stored length of 5 is replaced by 44 rather than used.
  EXPECT_EQ(harness.frame().m_wndPlacement.length, 44);
  // The quality is taken as stored, even above 100.
  EXPECT_EQ(harness.frame().m_nJpegQuality, 150) << "not range-checked";
  const QRect screen = harness.frame().screen()->availableGeometry();
  // The off-screen rectangle is not used: the window comes back onto the available screen area at
  // 600×400.
  EXPECT_TRUE(screen.intersects(harness.frame().geometry()));
  EXPECT_EQ(harness.frame().geometry().size(), QSize(600, 400));
}

// Closing on a full disk: the window still closes, this run's settings are
// lost, and the file of the last run stays whole, with nothing left beside it.
TEST(MainFrameSettings, AFullDiskAtCloseKeepsTheLastRunsFile) {
  TempConfig config;
  const QByteArray lastRun = "JpegCompLevel=77\nRecentFile0=/lists/a.orbl\n";
  writeSettings(config, lastRun);
  {
    FrameHarness harness(config);
    harness.frame().m_nJpegQuality = 20;
    // FullDisk is held across close, so the write at close meets a full disk.
    FullDisk full(16);
    harness.close();
  }
  EXPECT_EQ(readSettings(config), lastRun);
  // QDir::Hidden also lists dot-files, so no temporary or partial file of any name is left beside
  // the settings file.
  EXPECT_EQ(QFileInfo(config.settingsFile()).dir().entryList(QDir::Files | QDir::Hidden),
            QStringList{"Pelmora.ini"});
}

TEST(MainFrameSettings, RecentPopupHoldsFilledSlotsByTheirCommandIds) {
  TempConfig config;
  // Slots 0 and 2 are filled and slot 1 is empty. The ampersand checks how menu text is escaped.
  writeSettings(config, "RecentFile0=/lists/a.orbl\nRecentFile2=/lists/c&d.orbl\n");
  FrameHarness harness(config);
  // The File menu is opened twice to check that rebuilding the submenu replaces it.
  for (int opening = 0; opening < 2; ++opening) {
    emit fileMenu(harness.frame())->aboutToShow();
    QAction* item = recentItem(harness.frame());
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QString::fromUtf8("最近使ったファイル"));
    const QList<QAction*> entries = item->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->data().toInt(), ID_RECENT_FILE_FIRST);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("/lists/a.orbl"));
    // An entry's data is ID_RECENT_FILE_FIRST plus its slot number. The empty slot 1 leaves a gap
    // in the ids but adds no entry.
    EXPECT_EQ(entries[1]->data().toInt(), ID_RECENT_FILE_FIRST + 2);
    // A single & would act as a mnemonic marker, so it is doubled to show literally.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("/lists/c&&d.orbl")) << "shown as the path";
    // The File menu still has its twelve items, so the submenu item took the placeholder's place.
    EXPECT_EQ(fileMenu(harness.frame())->actions().size(), 12) << "replaced, not added";
  }
}

TEST(MainFrameSettings, WithoutRecentFilesTheMenuKeepsTheGreyedPlaceholder) {
  FrameHarness harness;
  emit fileMenu(harness.frame())->aboutToShow();
  QAction* item = recentItem(harness.frame());
  // With no filled slot, the item stays a plain disabled action without a submenu, and it keeps
  // ID_RECENT_FILES.
  EXPECT_EQ(item->menu(), nullptr);
  EXPECT_EQ(item->data().toInt(), ID_RECENT_FILES);
  EXPECT_FALSE(item->isEnabled());
  EXPECT_EQ(item->text(), QString::fromUtf8("最近使ったﾌｧｲﾙ"));
}
