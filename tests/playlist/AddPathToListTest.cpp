#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <functional>

#include "TreeFixture.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "browser/CTreeForm.h"
#include "listfile/ListFile.h"
#include "player/CZyrForm.h"
#include "playlist/CListForm.h"
#include "support/FrameHarness.h"
#include "support/ListRows.h"

using namespace cmd;

namespace {

// Empty files m/d<folder>/f<file>.ZYR, `perFolder` in each of `folders` folders.
QStringList zyrFiles(const TreeFixture& tree, int folders, int perFolder) {
  QStringList files;
  for (int folder = 0; folder < folders; ++folder) {
    for (int file = 0; file < perFolder; ++file) {
      files << tree.file(QStringLiteral("m/d%1/f%2.ZYR").arg(folder).arg(file));
    }
  }
  return files;
}

// Runs `step` on every pass of the event loop while `work` runs, from the
// pumps of AddEntry, with `step` told how many passes came before.
void whilePumping(const std::function<void()>& work, const std::function<void(int)>& step) {
  QTimer ticker;
  int passes = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] { step(passes++); });
  ticker.start(0);
  work();
}

}  // namespace

TEST(AddPathToList, AddsTheZyrFilesOfAFolderWithTheButtonFaceColour) {
  const QPalette saved = QApplication::palette();
  QPalette face = saved;
  face.setColor(QPalette::Button, QColor(212, 208, 200));
  QApplication::setPalette(face);
  FrameHarness harness;
  TreeFixture tree;
  tree.file("m/x.ZYR");
  tree.file("m/y.txt");
  tree.file("m/s/z.zyr");
  harness.frame().AddPathToList(tree.path("m") + QLatin1Char('/'));
  QApplication::setPalette(saved);

  CListForm& list = *harness.frame().m_pListForm;
  QStringList added = rowPaths(list);
  added.sort();
  EXPECT_EQ(added, (QStringList{tree.path("m/s/z.zyr"), tree.path("m/x.ZYR")}));
  EXPECT_EQ(list.GetFirstSelectedItem(), 0);
  EXPECT_EQ(harness.frame().windowTitle(), rowPaths(list).first() + QStringLiteral(" - Pelmora"));
  const PlayListEntry* entry = list.GetEntry(0);
  EXPECT_EQ(entry->red, 212);
  EXPECT_EQ(entry->green, 208);
  EXPECT_EQ(entry->blue, 200);
}

TEST(AddPathToList, AFileIsAddedOnlyWhenItIsAZyrFile) {
  FrameHarness harness;
  TreeFixture tree;
  tree.file("m/clip.ZYR");
  tree.file("m/clip.txt");
  CMainFrame& frame = harness.frame();
  frame.AddPathToList(QString());
  frame.AddPathToList(tree.path("m/clip.txt"));
  frame.AddPathToList(tree.path("m/none.ZYR"));
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 0);
  frame.AddPathToList(tree.path("m/clip.ZYR"));
  EXPECT_EQ(rowPaths(*frame.m_pListForm), QStringList{tree.path("m/clip.ZYR")});
}

TEST(AddPathToList, StatusBarCountsFilesTooLongToAdd) {
  FrameHarness harness;
  TreeFixture tree;
  tree.file("m/ok.ZYR");
  tree.file(QStringLiteral("m/") + QString(70, QLatin1Char('n')) + QStringLiteral(".ZYR"));
  tree.file(QStringLiteral("m/") + QString(30, QChar(0x540D)) +
            QStringLiteral(".zyr"));  // 90 bytes
  harness.frame().AddPathToList(tree.path("m"));
  EXPECT_EQ(harness.frame().m_pListForm->GetItemCount(), 1);
  EXPECT_EQ(harness.frame().messagePane()->text(),
            QString::fromUtf8("2 個のファイルは名前またはパスが長すぎるため追加できませんでした"));
}

TEST(AddPathToList, AddAndDeleteCommandsWorkOnTheList) {
  FrameHarness harness;
  TreeFixture tree;
  tree.file("m/a.ZYR");
  tree.file("m/b.ZYR");
  CMainFrame& frame = harness.frame();
  frame.commandAction(cmd::ID_ADD_TO_LIST)->trigger();  // nothing chosen yet
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 0);
  frame.m_pTreeForm->m_strSelectedPath = tree.path("m");
  frame.commandAction(cmd::ID_ADD_TO_LIST)->trigger();
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 2);
  frame.commandAction(cmd::ID_DELETE_FROM_LIST)->trigger();  // row 0 was selected
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 1);
}

// Commands run from the pump between two rows: deleting the selection,
// sorting, another walk and starting a new list (every row deleted from the
// last up). Afterwards the list must hold each file at most once, and walking
// the folders again must bring it to exactly every file: the duplicate test
// agrees with the rows.
TEST(AddPathToList, CommandsInTheMiddleOfAWalkLeaveASoundList) {
  CListForm::ResetSortDirections();
  FrameHarness harness;
  TreeFixture tree;
  QStringList files = zyrFiles(tree, 8, 40);
  for (int file = 0; file < 30; ++file) files << tree.file(QStringLiteral("n/g%1.ZYR").arg(file));
  files.sort();
  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  list.SetPumpInterval(0);
  int commands = 0;
  whilePumping([&] { frame.AddPathToList(tree.path("m")); },
               [&](int pass) {
                 const int count = list.GetItemCount();
                 if (pass == 40) {
                   frame.AddPathToList(tree.path("n"));
                   ++commands;
                 } else if (pass % 7 == 3 && count > 4) {
                   list.SetItemSelected(count - 1, true);
                   list.SetItemSelected(count / 2, true);
                   frame.OnDeleteFromList();
                   ++commands;
                 } else if (pass % 7 == 5) {
                   list.SortByColumn(pass % 3);
                   ++commands;
                 } else if (pass == 150) {
                   for (int row = count - 1; row >= 0; --row) list.DeleteEntry(row);
                   ++commands;
                 }
               });
  EXPECT_GT(commands, 20);
  const QStringList afterWalk = rowPaths(list);
  EXPECT_EQ(QSet<QString>(afterWalk.begin(), afterWalk.end()).size(), afterWalk.size());
  EXPECT_LT(afterWalk.size(), files.size());

  frame.AddPathToList(tree.path("m"));
  frame.AddPathToList(tree.path("n"));
  QStringList all = rowPaths(list);
  all.sort();
  EXPECT_EQ(all, files);
}

// Files and a whole folder deleted while the walk runs, whatever the walk's
// helper thread had read ahead by then: the list ends with no file twice,
// none that never was, and every file still there.
TEST(AddPathToList, FilesVanishingDuringTheWalkArePassedOver) {
  FrameHarness harness;
  TreeFixture tree;
  const QStringList files = zyrFiles(tree, 6, 40);
  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  list.SetPumpInterval(0);
  whilePumping([&] { frame.AddPathToList(tree.path("m")); },
               [&](int pass) {
                 if (pass != 5) return;
                 for (int i = 0; i < files.size(); i += 3) QFile::remove(files[i]);
                 QDir(tree.path("m/d4")).removeRecursively();
               });
  const QStringList rows = rowPaths(list);
  const QSet<QString> rowSet(rows.begin(), rows.end());
  EXPECT_EQ(rowSet.size(), rows.size());
  for (const QString& row : rows) EXPECT_TRUE(files.contains(row)) << row.toStdString();
  for (const QString& file : files) EXPECT_TRUE(rowSet.contains(file) || !QFile::exists(file)) << file.toStdString();
}

// Starting a new list and opening another list file from the pump of a walk:
// each ends the walk where it is. The new list forgets the row the player
// view showed and gets no row of the walk; the list file's entries join the
// rows the walk had added, and nothing is there twice.
TEST(AddPathToList, NewListAndAnotherListEndTheWalk) {
  FrameHarness harness;
  TreeFixture tree;
  QStringList files = zyrFiles(tree, 6, 40);
  std::vector<PlayListEntry> listed;
  for (int file = 0; file < 30; ++file) {
    files << tree.file(QStringLiteral("n/g%1.ZYR").arg(file));
    listed.push_back(makeEntry(QStringLiteral("g%1.ZYR").arg(file).toStdString(), tree.bytes("n") + "/"));
  }
  listed.push_back(makeEntry("f1.ZYR", tree.bytes("m/d0") + "/"));  // the walk finds it too
  std::vector<const PlayListEntry*> records;
  for (const PlayListEntry& entry : listed) records.push_back(&entry);
  const QString listFile = tree.path("other.orbl");
  ASSERT_TRUE(listfile::write(listFile, records));
  files.sort();

  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  const CZyrForm& view = *frame.m_pPlayerView;
  list.SetPumpInterval(0);
  harness.dialogs().yesNoAnswers << true;
  harness.dialogs().fileAnswers << listFile;
  bool emptiedAndForgotten = false;
  whilePumping([&] { frame.AddPathToList(tree.path("m")); },
               [&](int pass) {
                 if (pass != 10) return;
                 ASSERT_NE(view.m_pEntry, nullptr);
                 frame.commandAction(ID_FILE_NEW)->trigger();
                 emptiedAndForgotten = list.GetItemCount() == 0 && view.m_pEntry == nullptr;
               });
  EXPECT_TRUE(emptiedAndForgotten);
  EXPECT_EQ(list.GetItemCount(), 0);

  whilePumping([&] { frame.AddPathToList(tree.path("m")); },
               [&](int pass) {
                 if (pass == 10) frame.commandAction(ID_FILE_OPEN)->trigger();
               });
  EXPECT_TRUE(harness.dialogs().warnings.isEmpty());
  const QStringList rows = rowPaths(list);
  EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
  EXPECT_LT(rows.size(), files.size()) << "the walk ended at the opening";
  for (int file = 0; file < 30; ++file) EXPECT_TRUE(rows.contains(tree.path(QStringLiteral("n/g%1.ZYR").arg(file))));
  bool viewShowsARow = view.m_pEntry == nullptr;
  for (int row = 0; row < list.GetItemCount(); ++row) viewShowsARow |= list.GetEntry(row) == view.m_pEntry;
  EXPECT_TRUE(viewShowsARow);

  frame.AddPathToList(tree.path("m"));
  QStringList all = rowPaths(list);
  all.sort();
  EXPECT_EQ(all, files);
}

TEST(AddPathToList, ClosingTheWindowEndsTheWalk) {
  FrameHarness harness;
  TreeFixture tree;
  for (int file = 0; file < 200; ++file) tree.file(QStringLiteral("m/f%1.ZYR").arg(file));
  CMainFrame& frame = harness.frame();
  frame.m_pListForm->SetPumpInterval(0);
  whilePumping([&] { frame.AddPathToList(tree.path("m")); },
               [&](int pass) {
                 if (pass == 20) frame.close();
               });
  EXPECT_FALSE(frame.isVisible());
  EXPECT_GT(frame.m_pListForm->GetItemCount(), 0);
  EXPECT_LT(frame.m_pListForm->GetItemCount(), 200);
}

// A walk through folders without ZYR files adds no rows, so AddEntry never
// pumps: the window must still take events (here its closing) meanwhile.
TEST(AddPathToList, WindowCanBeClosedWhileAWalkFindsNothing) {
  FrameHarness harness;
  TreeFixture tree;
  for (int folder = 0; folder < 5000; ++folder) tree.folder(QStringLiteral("m/d%1").arg(folder));
  CMainFrame& frame = harness.frame();
  bool walking = true;
  bool closedWhileWalking = false;
  whilePumping(
      [&] {
        frame.AddPathToList(tree.path("m"));
        walking = false;
      },
      [&](int pass) {
        if (pass != 0) return;
        closedWhileWalking = walking;
        frame.close();
      });
  EXPECT_TRUE(closedWhileWalking);
  EXPECT_FALSE(frame.isVisible());
}
