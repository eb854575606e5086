/*
 * Drives the main frame's File commands through a FrameHarness whose scripted dialogs get their
 * answers queued in advance, and checks what CPelmoraDoc writes to and reads from .orbl list
 * files. Rows go in through the list form, and commands fire through their QActions or call
 * ReadListFile and WriteListFile directly. Results are read back from the file's bytes, the list
 * form's rows and the recent-files popup of the File menu. Each test builds its own harness and
 * queues a dialog answer before the command that will ask for it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QAbstractItemModel>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <limits>

#include "ListFileFixture.h"
#include "app/CMainFrame.h"
#include "listfile/CPelmoraDoc.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"
#include "resources/CommandTable.h"
#include "support/FrameHarness.h"
#include "support/FullDisk.h"
#include "support/TempTree.h"

using namespace cmd;

namespace {

// Failed opens and failed saves both report this text, so it is compared against the warnings
// list.
const QString kCannotOpen = QString::fromUtf8(res::kCannotOpenFile);

// Adds each entry in vector order, so a test starts from known rows without reading any file.
void addRows(CMainFrame& frame, const std::vector<PlayListEntry>& entries) {
  for (const PlayListEntry& entry : entries) frame.m_pListForm->AddEntry(&entry);
}

// Decodes each row's name as UTF-8 only for comparison; the stored bytes are not changed.
QStringList names(const CListForm& list) {
  QStringList result;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    result << QString::fromUtf8(EntryName(*list.GetEntry(row)));
  }
  return result;
}

// Joins every row's record bytes in row order; for the rows of a freshly opened file this should
// equal the file itself.
QByteArray rowBytes(const CListForm& list) {
  QByteArray bytes;
  for (int row = 0; row < list.GetItemCount(); ++row) bytes += bytesOf(*list.GetEntry(row));
  return bytes;
}

// Fires the command's QAction, so the frame handles it as it would a menu click or shortcut.
void trigger(CMainFrame& frame, int id) { frame.commandAction(id)->trigger(); }

// Assumes the File menu is the menu bar's first action.
QMenu* fileMenu(CMainFrame& frame) { return frame.menuBar()->actions().at(0)->menu(); }

// The recent-files popup as the File menu shows it when it opens.
QStringList recentPopup(CMainFrame& frame) {
  // Emitting aboutToShow lets the frame rebuild the recent-files popup before it is read. The
  // popup hangs off the File menu's tenth action, and an empty list means that action has no
  // popup.
  emit fileMenu(frame)->aboutToShow();
  QStringList texts;
  if (QMenu* popup = fileMenu(frame)->actions().at(9)->menu()) {
    for (const QAction* item : popup->actions()) texts << item->text();
  }
  return texts;
}

// Finds the popup item whose data holds the command id; returns null when the popup or the item is
// absent.
QAction* recentItem(CMainFrame& frame, int id) {
  emit fileMenu(frame)->aboutToShow();
  QMenu* popup = fileMenu(frame)->actions().at(9)->menu();
  if (!popup) return nullptr;
  for (QAction* item : popup->actions()) {
    if (item->data().toInt() == id) return item;
  }
  return nullptr;
}

}  // namespace

TEST(PelmoraDoc, SavedRowsReadBackByteForByte) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  QTemporaryDir dir;
  const QString path = dir.filePath("three.orbl");
  // The second record carries junk after a NUL in both texts, so the test can check that only the
  // text up to the NUL is written.
  addRows(frame, {rawRecord("A.ZYR", "/m/anime/", 20030415, 93005),
                  rawRecord(QByteArray("b.ZYR\0junk", 10), QByteArray("/m/\0junk", 8)),
                  rawRecord("c.zyr", "/m/s/", 19991231, 235959)});
  frame.m_pListForm->GetEntry(2)->red = 7;  // as the colour bar changes a playing entry
  // The list is untitled, so Save asks for a path, and this queued answer supplies it.
  harness.dialogs().fileAnswers << path;
  trigger(frame, ID_FILE_SAVE);

  ASSERT_EQ(harness.dialogs().fileRequests.size(), 1);
  const FileDialogRequest request = harness.dialogs().fileRequests[0];
  EXPECT_TRUE(request.overwritePrompt);
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("orbl"));
  EXPECT_EQ(request.filter, QString::fromUtf8("リストファイル (*.orbl)"));
  const QByteArray file = readFile(path);
  // Each record is 596 bytes: a 64-byte name (6 + 58), a 512-byte folder (10 + 502), then 8 bytes
  // at offset 576 and 12 at offset 584, with the texts padded with zeros.
  ASSERT_EQ(file.size(), 3 * 596);
  EXPECT_EQ(file.left(6), QByteArray("A.ZYR\0", 6));
  EXPECT_EQ(file.mid(6, 58), QByteArray(58, '\0'));
  EXPECT_EQ(file.mid(64, 10), QByteArray("/m/anime/\0", 10));
  EXPECT_EQ(file.mid(74, 502), QByteArray(502, '\0'));
  // These fields are compared as raw bytes, so their byte order in the file is fixed.
  EXPECT_EQ(file.mid(576, 8), QByteArray("\xcf\xa3\x31\x01\x4d\x6b\x01\x00", 8));
  EXPECT_EQ(file.mid(584, 12), QByteArray("\xd4\0\0\0\xd0\0\0\0\xc8\0\0\0", 12));
  EXPECT_EQ(file.mid(596, 596), bytesOf(rawRecord("b.ZYR", "/m/"))) << "zero after the texts";
  // Offset 584 of the third record holds red, so the 7 set above reaches the file.
  EXPECT_EQ(static_cast<unsigned char>(file[2 * 596 + 584]), 7);

  // New asks before it clears rows; the queued Yes lets it clear them.
  harness.dialogs().yesNoAnswers << true;
  trigger(frame, ID_FILE_NEW);
  ASSERT_EQ(frame.m_pListForm->GetItemCount(), 0);
  harness.dialogs().fileAnswers << path;
  trigger(frame, ID_FILE_OPEN);
  EXPECT_TRUE(harness.dialogs().fileRequests.last().fileMustExist);
  // Reading back gives the same bytes, the red of 7 included, so nothing is changed between save
  // and open.
  EXPECT_EQ(rowBytes(*frame.m_pListForm), file);
  EXPECT_EQ(recentPopup(frame).value(0), path) << "first in the popup the next time";
  EXPECT_TRUE(harness.dialogs().warnings.isEmpty());
}

TEST(PelmoraDoc, NamesThatAreNotUtf8KeepTheirBytesThroughSaveAndOpen) {
  const QByteArray anime = "\x83\x41\x83\x6a\x83\x81";  // アニメ in code page 932
  // The folder holds a lone 0xE9 byte and one name ends in an incomplete UTF-8 sequence, so these
  // paths do not decode cleanly as UTF-8.
  TempTree tree({"m\xe9/", "m\xe9/caf\xe9.ZYR", "m\xe9/" + anime + ".ZYR",
                 "m\xe9/cut\xe3\x82.ZYR", "m\xe9/" + anime + "/", "m\xe9/" + anime + "/a.ZYR"});
  QTemporaryDir dir;
  const QString first = dir.filePath("first.orbl");
  const QString second = dir.filePath("second.orbl");
  {
    FrameHarness harness(false);
    harness.frame().AddPathToList(tree.path("m\xe9"));
    // The four ZYR files under the folder, including the one in the subfolder, become four rows.
    ASSERT_EQ(harness.frame().m_pListForm->GetItemCount(), 4);
    ASSERT_TRUE(harness.document().WriteListFile(first, *harness.frame().m_pListForm));
  }
  FrameHarness harness(false);
  CListForm& list = *harness.frame().m_pListForm;
  // A fresh harness reads the file and writes it out again; identical bytes show the names pass
  // through as raw bytes.
  ASSERT_TRUE(harness.document().ReadListFile(first));
  ASSERT_TRUE(harness.document().WriteListFile(second, list));
  EXPECT_EQ(readFile(second), readFile(first));
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const std::string path =
        std::string(EntryFolder(*list.GetEntry(row))) + std::string(EntryName(*list.GetEntry(row)));
    // Folder plus name must name an existing file, which would fail if any byte had been
    // converted.
    EXPECT_EQ(::access(path.c_str(), F_OK), 0) << path;
  }

  harness.frame().AddPathToList(tree.path("m\xe9"));
  EXPECT_EQ(list.GetItemCount(), 4) << "every file is listed already";
  // Code page 932 bytes are shown as the Japanese they are.
  const QAbstractItemModel* model = list.m_wndList->model();
  // The view's model can lag behind the list form, so the test waits up to two seconds for the row
  // counts to match before it reads the shown texts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == list.GetItemCount(); }, 2000));
  QStringList shown;
  for (int row = 0; row < model->rowCount(); ++row) shown << model->index(row, 0).data().toString();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("アニメ.ZYR"))) << shown.join(' ').toStdString();
}

TEST(PelmoraDoc, NewAsksOnlyWhenRowsExistAndNoKeepsThem) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  // An empty list is cleared without any question.
  trigger(frame, ID_FILE_NEW);
  EXPECT_TRUE(harness.dialogs().questions.isEmpty());

  addRows(frame, {rawRecord("a.ZYR", "/m/"), rawRecord("b.ZYR", "/m/")});
  trigger(frame, ID_FILE_NEW);  // answered No
  EXPECT_EQ(harness.dialogs().questions,
            QStringList{QString::fromUtf8("現在のリストを破棄してもよろしいですか")});
  // No yes/no answer is queued here, and both rows stay.
  EXPECT_EQ(names(*frame.m_pListForm), (QStringList{"a.ZYR", "b.ZYR"}));
  harness.dialogs().yesNoAnswers << true;
  trigger(frame, ID_FILE_NEW);
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 0);
}

TEST(PelmoraDoc, SaveOnAnEmptyListShowsItsMessageAndNoDialog) {
  FrameHarness harness;
  // With nothing to save, only the warning appears and no file dialog is opened.
  trigger(harness.frame(), ID_FILE_SAVE);
  EXPECT_EQ(harness.dialogs().warnings,
            QStringList{QString::fromUtf8("保存すべきデータがリストにありません")});
  EXPECT_TRUE(harness.dialogs().fileRequests.isEmpty());
}

TEST(PelmoraDoc, SaveAsSavesThePlayList) {
  FrameHarness harness;
  QTemporaryDir dir;
  addRows(harness.frame(), {rawRecord("a.ZYR", "/m/"), rawRecord("b.ZYR", "/m/")});
  harness.dialogs().fileAnswers << dir.filePath("as.orbl");
  trigger(harness.frame(), ID_FILE_SAVE_AS);
  EXPECT_EQ(readFile(dir.filePath("as.orbl")), rowBytes(*harness.frame().m_pListForm));
  // Slot 0 of the recent files stays empty, because saving does not add a path there.
  EXPECT_TRUE(harness.frame().m_strRecentFiles[0].isEmpty()) << "saving is no opening";
}

TEST(PelmoraDoc, AFullDiskLeavesTheOldFileAndShowsTheMessage) {
  FrameHarness harness;
  QTemporaryDir dir;
  const QString path = dir.filePath("list.orbl");
  ASSERT_TRUE(writeFile(path, "old content"));
  std::vector<PlayListEntry> many;
  for (int i = 0; i < 100; ++i) many.push_back(rawRecord(QByteArray::number(i) + ".ZYR", "/m/"));
  addRows(harness.frame(), many);
  harness.dialogs().fileAnswers << path;

  {
    FullDisk full(4096);  // the list needs 59,600 bytes
    // The write cannot fit in the limited space, so the save fails.
    trigger(harness.frame(), ID_FILE_SAVE);
  }

  EXPECT_EQ(harness.dialogs().warnings, QStringList{kCannotOpen});
  // The old content survives, and the folder holds no other file, hidden ones included, so the
  // failed save leaves nothing else behind.
  EXPECT_EQ(readFile(path), QByteArray("old content"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.orbl"});
}

// Closing the window while a list file is read (each added row lets events
// through): the reading ends there, and the window closes with its settings
// written.
TEST(PelmoraDoc, ClosingTheWindowEndsTheListRead) {
  FrameHarness harness;
  QTemporaryDir dir;
  std::vector<PlayListEntry> records;
  for (int i = 0; i < 300; ++i) records.push_back(rawRecord(QByteArray::number(i) + ".ZYR", "/m/"));
  const QString path = dir.filePath("long.orbl");
  ASSERT_TRUE(writeFile(path, bytesOf(records)));
  CMainFrame& frame = harness.frame();
  frame.m_pListForm->SetPumpInterval(0);
  harness.dialogs().fileAnswers << path;
  int passes = 0;
  QTimer ticker;
  // The ticker fires on each pass of the event loop. Its twentieth pass comes while the 300 rows
  // are still being read, and it closes the frame.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (++passes == 20) frame.close();
  });
  ticker.start(0);
  trigger(frame, ID_FILE_OPEN);
  ticker.stop();
  EXPECT_FALSE(frame.isVisible());
  // Some rows but fewer than 300 show that the read stopped partway, and did so without a warning.
  EXPECT_GT(frame.m_pListForm->GetItemCount(), 0);
  EXPECT_LT(frame.m_pListForm->GetItemCount(), 300);
  EXPECT_TRUE(harness.dialogs().warnings.isEmpty());
  // The settings file exists, so closing in the middle of the read still went through the normal
  // close.
  EXPECT_TRUE(QFile::exists(harness.config().settingsFile()));
}

TEST(PelmoraDoc, ReadingAddsWhatTheListTakes) {
  // A record of a hand-edited file: a folder of 0xFF bytes without its end,
  // a date, time and colours no program writes; and a tail of noise.
  PlayListEntry odd = rawRecord("x.ZYR", QByteArray(512, '\xFF'), std::numeric_limits<std::int32_t>::min(), -1);
  odd.red = -5;
  odd.green = 300;
  odd.blue = std::numeric_limits<std::int32_t>::max();
  QByteArray noise(1000, '\0');
  // A fixed byte pattern, so every run sees the same tail.
  for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char(i * 131 + 7);
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList rows;
  };
  // A trailing part shorter than 596 bytes is dropped, and a record equal to an earlier one in
  // both name and folder is skipped. A different folder or a different letter case counts as new.
  // Names ending in .zyr in either case are kept, even with an empty folder, and other names are
  // dropped. The 1000 bytes of noise form one full record that adds no row, plus a 404-byte
  // remainder.
  const Case cases[] = {
      {"1000 bytes: one record, 404 ignored",
       bytesOf(rawRecord("a.ZYR", "/m/")) + QByteArray(404, 'x'),
       {"a.ZYR"}},
      {"two equal records",
       bytesOf({rawRecord("a.ZYR", "/m/"), rawRecord("a.ZYR", "/m/")}),
       {"a.ZYR"}},
      {"same name, other folder or case",
       bytesOf({rawRecord("a.ZYR", "/m/"), rawRecord("a.ZYR", "/n/"), rawRecord("A.ZYR", "/m/")}),
       {"a.ZYR", "a.ZYR", "A.ZYR"}},
      {"small letters and other endings",
       bytesOf({rawRecord("clip.zyr", "/m/"), rawRecord("clip.zyr1", "/m/"),
                rawRecord("clip.ZY", "/m/"), rawRecord("", "/m/"),
                rawRecord("http://example.org/x.ZYR", "")}),
       {"clip.zyr", "http://example.org/x.ZYR"}},
      {"empty file", QByteArray(), {}},
      {"garbage fields and a noisy tail", bytesOf(odd) + noise, {"x.ZYR"}},
  };
  for (const Case& c : cases) {
    FrameHarness harness(false);
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("l.orbl"), c.bytes));
    // ReadListFile returns true in every case, even for the empty file.
    EXPECT_TRUE(harness.document().ReadListFile(dir.filePath("l.orbl"))) << c.what;
    EXPECT_EQ(names(*harness.frame().m_pListForm), c.rows) << c.what;
  }
}

TEST(PelmoraDoc, OpeningAListedFileAddsNothingAndStillPutsItFirst) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  QTemporaryDir dir;
  const QString listed = dir.filePath("listed.orbl");
  const QString other = dir.filePath("other.orbl");
  const std::vector<PlayListEntry> entries{rawRecord("a.ZYR", "/m/"), rawRecord("b.ZYR", "/m/")};
  ASSERT_TRUE(writeFile(listed, bytesOf(entries)));
  ASSERT_TRUE(writeFile(other, {}));
  addRows(frame, entries);
  // Three opens: listed, then the empty other, then listed again.
  harness.dialogs().fileAnswers << listed << other << listed;
  for (int i = 0; i < 3; ++i) trigger(frame, ID_FILE_OPEN);
  // Rows already in the list are not added a second time.
  EXPECT_EQ(names(*frame.m_pListForm), (QStringList{"a.ZYR", "b.ZYR"}));
  // Each open moves its path to the front: [listed], then [other, listed], then [listed, other],
  // with one entry per path.
  EXPECT_EQ(recentPopup(frame), (QStringList{listed, other}));
}

TEST(PelmoraDoc, OpenCancelledOrFailedChangesNothing) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  // With no file answer queued, the dialog counts as cancelled and nothing happens.
  trigger(frame, ID_FILE_OPEN);  // cancelled
  QTemporaryDir dir;
  // A path that does not exist and a folder path each fail to open with a warning.
  harness.dialogs().fileAnswers << dir.filePath("gone.orbl") << dir.path();
  trigger(frame, ID_FILE_OPEN);
  trigger(frame, ID_FILE_OPEN);
  EXPECT_EQ(harness.dialogs().warnings, (QStringList{kCannotOpen, kCannotOpen}));
  // Failed opens leave both the recent files and the rows as they were.
  EXPECT_TRUE(frame.m_strRecentFiles[0].isEmpty());
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 0);
}

TEST(PelmoraDoc, RecentFileIsReadAndMovedFirstOrReportedWhenGone) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  QTemporaryDir dir;
  const QString kept = dir.filePath("kept.orbl");
  const QString gone = dir.filePath("gone.orbl");
  ASSERT_TRUE(writeFile(kept, bytesOf(rawRecord("a.ZYR", "/m/"))));
  // Slots in order; the ids of the popup items count up from ID_RECENT_FILE_FIRST.
  frame.m_strRecentFiles = {gone, QStringLiteral("/x.orbl"), kept};

  QAction* goneItem = recentItem(frame, ID_RECENT_FILE_FIRST);
  ASSERT_NE(goneItem, nullptr);
  // The missing file gives a warning and keeps its place, neither removed nor moved.
  goneItem->trigger();
  EXPECT_EQ(harness.dialogs().warnings, QStringList{kCannotOpen});
  EXPECT_EQ(recentPopup(frame), (QStringList{gone, "/x.orbl", kept}));

  // Item +2 is kept. Reading it moves it to the front and shifts the other two down one place.
  recentItem(frame, ID_RECENT_FILE_FIRST + 2)->trigger();
  EXPECT_EQ(names(*frame.m_pListForm), QStringList{"a.ZYR"});
  EXPECT_EQ(recentPopup(frame), (QStringList{kept, gone, "/x.orbl"}));
  EXPECT_EQ(harness.dialogs().warnings.size(), 1);
}
