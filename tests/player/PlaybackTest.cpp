#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "PlayerFixtures.h"
#include "zyr/ZyrFixtures.h"
#include "app/CMainFrame.h"
#include "listfile/CPelmoraDoc.h"
#include "listfile/ListFile.h"
#include "player/CColorBar.h"
#include "player/CColorSlider.h"
#include "player/CZyrForm.h"
#include "playlist/CListForm.h"
#include "support/FrameHarness.h"
#include "zyr/control/DispatchIds.h"
#include "zyr/control/PlayerControl.h"
#include "zyr/player/PlayState.h"

using namespace cmd;

namespace {

QList<int> selectedRows(const CListForm& list) {
  QList<int> rows;
  for (int row = list.GetFirstSelectedItem(); row >= 0; row = list.GetNextSelectedItem(row)) {
    rows << row;
  }
  return rows;
}

QString rowPath(int row) { return QStringLiteral("/m//r%1.zyr").arg(row); }

// A main window whose player view holds a scripted control, with rows
// r0.zyr, r1.zyr, ... in folder /m/; adding the first row plays it.
class Playback : public ::testing::Test {
 protected:
  ScriptedClass asPlayer{zyr::PlayerControl::classId()};
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  ScriptedControl& control = *ScriptedControl::latest();

  void addRows(int count) {
    for (int row = 0; row < count; ++row) {
      const PlayListEntry entry = entryFor("/m/", QStringLiteral("r%1.zyr").arg(row).toStdString());
      list.AddEntry(&entry);
    }
  }
  void select(const QList<int>& rows) {
    for (int row = 0; row < list.GetItemCount(); ++row)
      list.SetItemSelected(row, rows.contains(row));
  }
  void command(int id) { frame.commandAction(id)->trigger(); }
  // Two ticks of the view's timer that see the animation play and end.
  void playToTheEnd() {
    control.states = {zyr::PS_PLAYING, zyr::PS_FINISHED};
    frame.m_pPlayerView->OnTimer();
    frame.m_pPlayerView->OnTimer();
  }
  QString played() const { return control.fileNames.value(control.fileNames.size() - 1); }
};

}  // namespace

TEST_F(Playback, PlayPauseAndRewindReachTheControl) {
  const std::pair<int, int> commands[] = {
      {ID_PLAY, zyr::DISPID_PLAY}, {ID_PAUSE, zyr::DISPID_PAUSE}, {ID_REWIND, zyr::DISPID_REWIND}};
  for (auto [id, dispid] : commands) {
    control.calls.clear();
    command(id);
    EXPECT_EQ(control.calls, QList<int>{dispid}) << id;
  }
}

TEST_F(Playback, PlayModesSetLoopingOnlyWhenTheModeChanges) {
  struct Step {
    int command;
    QList<int> loops;  // every SetLoop so far
    int mode;
  };
  const Step steps[] = {
      {ID_FILE_LOOP, {1}, FileLoop},           {ID_FILE_LOOP, {1}, FileLoop},
      {ID_FILE_NOT_LOOP, {1, 0}, FileNotLoop}, {ID_LIST_LOOP, {1, 0, 0}, ListLoop},
      {ID_LIST_LOOP, {1, 0, 0}, ListLoop},
  };
  EXPECT_TRUE(frame.commandAction(ID_LIST_LOOP)->isChecked());
  for (const Step& step : steps) {
    command(step.command);
    EXPECT_EQ(control.loops, step.loops) << step.command;
    EXPECT_EQ(frame.m_nPlayMode, step.mode);
    for (int id : {ID_FILE_NOT_LOOP, ID_FILE_LOOP, ID_LIST_LOOP}) {
      EXPECT_EQ(frame.commandAction(id)->isChecked(), id == step.command) << id;
    }
  }
  // A file opened later plays with the looping of the mode.
  command(ID_FILE_LOOP);
  addRows(1);
  EXPECT_EQ(control.loops.last(), 1);
}

TEST_F(Playback, NextWrapsToTheFirstRowAndPrevStopsAtIt) {
  addRows(3);
  ASSERT_EQ(played(), rowPath(0));
  const int opened = int(control.fileNames.size());
  command(ID_PREV);
  EXPECT_EQ(control.fileNames.size(), opened) << "Prev on the first row opens nothing";
  EXPECT_EQ(selectedRows(list), QList<int>{0});

  for (int expected : {1, 2, 0}) {
    command(ID_NEXT);
    EXPECT_EQ(selectedRows(list), QList<int>{expected});
    EXPECT_EQ(played(), rowPath(expected));
  }
  command(ID_PREV);
  EXPECT_EQ(selectedRows(list), QList<int>{0}) << "no wrap backwards";
  command(ID_NEXT);
  command(ID_PREV);
  EXPECT_EQ(played(), rowPath(0));
}

TEST_F(Playback, NextOnASingleRowOpensItAgain) {
  addRows(1);
  command(ID_NEXT);
  EXPECT_EQ(control.fileNames, (QStringList{rowPath(0), rowPath(0)}));
  EXPECT_EQ(selectedRows(list), QList<int>{0});
}

TEST_F(Playback, NextMovesOnlyTheFirstSelectedRow) {
  addRows(7);
  select({2, 5});
  command(ID_NEXT);
  EXPECT_EQ(selectedRows(list), (QList<int>{3, 5}));
  EXPECT_EQ(played(), rowPath(3));
}

TEST_F(Playback, ListLoopGoesOnThroughTheListAndWraps) {
  CZyrForm::s_bSeenPlaying = false;
  addRows(3);
  for (int expected : {1, 2, 0}) {
    playToTheEnd();
    EXPECT_EQ(played(), rowPath(expected));
    EXPECT_EQ(selectedRows(list), QList<int>{expected});
  }
  // The other modes stay at the end, and so does List Loop without a selection.
  const int opened = int(control.fileNames.size());
  for (int mode : {ID_FILE_NOT_LOOP, ID_FILE_LOOP}) {
    command(mode);
    playToTheEnd();
  }
  command(ID_LIST_LOOP);
  select({});
  playToTheEnd();
  EXPECT_EQ(control.fileNames.size(), opened);
  CZyrForm::s_bSeenPlaying = false;
}

// Animations shorter than a tick and rows that do not load (state 0): List
// Loop moves on at each check; a list where no row loads is gone through once.
TEST_F(Playback, ListLoopGoesOnPastShortAnimationsAndBrokenRowsButNotForEver) {
  CZyrForm::s_bSeenPlaying = false;
  addRows(3);
  struct Check {
    short state;
    int next;
  };
  // r0 ends before a tick saw it play, r1 is broken, r2 short, r0 broken, r1 short.
  const Check sequence[] = {{zyr::PS_FINISHED, 1}, {zyr::PS_NONE, 2}, {zyr::PS_FINISHED, 0},
                            {zyr::PS_NONE, 1}, {zyr::PS_FINISHED, 2}};
  for (const Check& check : sequence) {
    control.states = {check.state};
    frame.m_pPlayerView->OnTimer();
    EXPECT_EQ(played(), rowPath(check.next));
  }

  // No row loads: one pass from r2, then the list stops.
  control.restingState = zyr::PS_NONE;
  const qsizetype opened = control.fileNames.size();
  for (int tick = 0; tick < 6; ++tick) frame.m_pPlayerView->OnTimer();
  EXPECT_EQ(control.fileNames.size(), opened + 2) << "r0 and r1 tried, then r2 is not tried again";
  EXPECT_EQ(played(), rowPath(1));

  // A row that loads again starts the list anew.
  control.restingState = zyr::PS_PAUSED;
  command(ID_NEXT);
  control.states = {zyr::PS_FINISHED};
  frame.m_pPlayerView->OnTimer();
  EXPECT_EQ(played(), rowPath(0));
  CZyrForm::s_bSeenPlaying = false;
}

TEST_F(Playback, OpeningARowShowsItsPathAndMovesTheColourBarToItsColour) {
  const PlayListEntry entry = entryFor("/anim/", "a.ZYR", 0, 0, 255);
  list.AddEntry(&entry);
  EXPECT_EQ(played(), QStringLiteral("/anim//a.ZYR"));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("/anim/a.ZYR - Pelmora"));
  const CColorBar& bar = *frame.m_pColorBar;
  EXPECT_EQ(bar.m_sliderRed->value(), 0);
  EXPECT_EQ(bar.m_sliderGreen->value(), 0);
  EXPECT_EQ(bar.m_sliderBlue->value(), 255);
  EXPECT_EQ(bar.m_strColor, QStringLiteral("0000ff"));
  const CZyrForm& view = *frame.m_pPlayerView;
  EXPECT_EQ(std::make_tuple(view.m_red, view.m_green, view.m_blue), std::make_tuple(0, 0, 255));
}

TEST_F(Playback, DraggedColourGoesToTheBackgroundThePlayingEntryAndTheListFile) {
  const PlayListEntry added = entryFor("/m/", "a.zyr", 255, 0, 0);
  list.AddEntry(&added);
  const PlayListEntry& entry = *list.GetEntry(0);
  CColorSlider& green = *frame.m_pColorBar->m_sliderGreen;
  const GdiRect thumb = green.parts().thumb;
  QPoint at((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  QTest::mousePress(&green, Qt::LeftButton, {}, at);
  int steps = 0;
  while (green.value() < 128 && at.x() < green.width()) {
    at.rx() += 3;
    QMouseEvent move(QEvent::MouseMove, at, green.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&green, &move);
    ++steps;
    // Every step of the drag, before the button is let go.
    const int value = green.value();
    EXPECT_EQ(frame.m_pColorBar->m_strColor, QString::asprintf("ff%02x00", value));
    EXPECT_EQ(std::make_tuple(entry.red, entry.green, entry.blue), std::make_tuple(255, value, 0));
  }
  QTest::mouseRelease(&green, Qt::LeftButton, {}, at);
  EXPECT_GT(steps, 3);
  EXPECT_GE(entry.green, 128);
  const CZyrForm& view = *frame.m_pPlayerView;
  const QRgb expected = qRgb(255, entry.green, 0);
  auto corner = [&] { return frame.m_pPlayerView->grab().toImage().pixel(2, 2); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return corner() == expected; }, 2000));
  EXPECT_EQ(view.m_green, entry.green);

  // The list file keeps the colour.
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("list.orbl"));
  ASSERT_TRUE(frame.document()->WriteListFile(saved, list));
  QList<std::tuple<int, int, int>> colours;
  listfile::read(saved, [&](const PlayListEntry& record) {
    colours << std::make_tuple(record.red, record.green, record.blue);
    return true;
  });
  EXPECT_EQ(colours, (QList<std::tuple<int, int, int>>{{255, entry.green, 0}}));
}

// With the real player control and real files.
TEST(PlaybackWithPlayer, ListLoopPlaysTheNextFileWhenOneEnds) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/";
  // Longer than the timer's period, so a tick sees each of them playing.
  for (const char* name : {"a.zyr", "b.zyr"})
    ASSERT_TRUE(writeSample(folder + name, 32, 24, 25, 60));
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CZyrForm::s_bSeenPlaying = false;
  for (const char* name : {"a.zyr", "b.zyr"}) {
    const PlayListEntry entry = entryFor(folder.toStdString(), name);
    frame.m_pListForm->AddEntry(&entry);
  }
  const QString a = QFile::decodeName(folder + "a.zyr - Pelmora");
  const QString b = QFile::decodeName(folder + "b.zyr - Pelmora");
  EXPECT_EQ(frame.windowTitle(), a);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.windowTitle() == b; }, 6000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.windowTitle() == a; }, 6000));
  CZyrForm::s_bSeenPlaying = false;
}

// Animations far shorter than the timer's period, and a broken file between
// them: the control's word of each end moves the list on.
TEST(PlaybackWithPlayer, ListLoopGoesOnThroughShortAnimationsAndABrokenFile) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/";
  for (const char* name : {"a.zyr", "c.zyr"}) ASSERT_TRUE(writeSample(folder + name, 32, 24, 3, 40));
  QFile broken(QFile::decodeName(folder + "b.zyr"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("not a ZYR file") > 0);
  broken.close();
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CZyrForm::s_bSeenPlaying = false;
  for (const char* name : {"a.zyr", "b.zyr", "c.zyr"}) {
    const PlayListEntry entry = entryFor(folder.toStdString(), name);
    frame.m_pListForm->AddEntry(&entry);
  }
  for (const char* name : {"c.zyr", "a.zyr", "c.zyr"}) {
    const QString title = QFile::decodeName(folder + name + " - Pelmora");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.windowTitle() == title; }, 6000)) << name;
  }
  CZyrForm::s_bSeenPlaying = false;
}

TEST(PlaybackWithPlayer, DeletingThePlayingRowLeavesTheViewWithoutIt) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/";
  ASSERT_TRUE(writeSample(folder + "a.zyr", 32, 24, 50, 40));
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  const PlayListEntry added = entryFor(folder.toStdString(), "a.zyr");
  frame.m_pListForm->AddEntry(&added);
  CZyrForm& view = *frame.m_pPlayerView;
  ASSERT_NE(view.m_pEntry, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.m_player.GetState() == zyr::PS_PLAYING; }, 2000));

  frame.commandAction(ID_DELETE_FROM_LIST)->trigger();
  EXPECT_EQ(frame.m_pListForm->GetItemCount(), 0);
  EXPECT_EQ(view.m_pEntry, nullptr);
  // Colour changes and ticks go on without the entry.
  frame.m_pColorBar->SetColor(1, 2, 3, true);
  view.OnTimer();
  EXPECT_EQ(view.m_red, 1);
}

// A new list and another list file while an animation plays: opening keeps
// the playing row and the view's hold on it; the new list frees every row
// and the view lets go of its entry; colour changes and ticks go on.
TEST(PlaybackWithPlayer, NewListAndAnotherListWhilePlaying) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/";
  for (const char* name : {"a.zyr", "b.zyr", "c.zyr"}) ASSERT_TRUE(writeSample(folder + name, 32, 24, 50, 40));
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  CZyrForm& view = *frame.m_pPlayerView;
  const PlayListEntry a = entryFor(folder.toStdString(), "a.zyr");
  const PlayListEntry b = entryFor(folder.toStdString(), "b.zyr");
  const PlayListEntry c = entryFor(folder.toStdString(), "c.zyr");
  list.AddEntry(&a);
  list.AddEntry(&b);
  const QString other = dir.filePath(QStringLiteral("other.orbl"));
  ASSERT_TRUE(listfile::write(other, {&c, &a}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.m_player.GetState() == zyr::PS_PLAYING; }, 2000));

  harness.dialogs().fileAnswers << other;
  frame.commandAction(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(view.m_pEntry, list.GetEntry(0));
  EXPECT_EQ(view.m_player.GetState(), zyr::PS_PLAYING);
  frame.m_pColorBar->SetColor(9, 8, 7, true);
  EXPECT_EQ(list.GetEntry(0)->red, 9);

  harness.dialogs().yesNoAnswers << true;
  frame.commandAction(ID_FILE_NEW)->trigger();
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(view.m_pEntry, nullptr);
  frame.m_pColorBar->SetColor(1, 2, 3, true);
  view.OnTimer();
  EXPECT_EQ(view.m_red, 1);

  // Into the empty list, the opened file's first row is played.
  harness.dialogs().fileAnswers << other;
  frame.commandAction(ID_FILE_OPEN)->trigger();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(view.m_pEntry, list.GetEntry(0));
  EXPECT_EQ(frame.windowTitle(), QFile::decodeName(folder + "c.zyr - Pelmora"));
}

// Cut, damaged and hostile files in the list: the player shows nothing for
// each and says why, the window goes on, and the sound file after them plays.
TEST(PlaybackWithPlayer, BrokenFilesShowNothingAndTheListGoesOn) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/";
  ASSERT_TRUE(writeSample(folder + "good.zyr", 32, 24, 20));
  QFile good(QFile::decodeName(folder + "good.zyr"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray sound = good.readAll();
  QByteArray flipped = sound;
  flipped[20] = char(flipped[20] ^ 0x04);  // the header's width, under its checksum
  std::vector<std::pair<std::string, QByteArray>> broken{
      {"cut.zyr", sound.left(sound.size() / 2)}, {"flipped.zyr", flipped}};
  for (const fixtures::HostileFile& hostile : fixtures::hostileFiles()) {
    const std::string name(hostile.name);
    if (name == "bomb with a sound header" || name == "endless frame count" || name == "largest picture, tiny data")
      broken.emplace_back(name + ".zyr", QByteArray(reinterpret_cast<const char*>(hostile.bytes.data()),
                                                    qsizetype(hostile.bytes.size())));
  }
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CZyrForm& view = *frame.m_pPlayerView;
  for (const auto& [name, bytes] : broken) {
    QFile file(QFile::decodeName(folder) + QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    const PlayListEntry entry = entryFor(folder.toStdString(), name);
    frame.m_pListForm->AddEntry(&entry);
  }
  const PlayListEntry last = entryFor(folder.toStdString(), "good.zyr");
  frame.m_pListForm->AddEntry(&last);

  for (const auto& [name, bytes] : broken) {
    EXPECT_EQ(view.m_player.GetState(), zyr::PS_NONE) << name;
    EXPECT_EQ(view.m_player.GetWidth(), 0) << name;
    EXPECT_TRUE(view.m_player.QueryString().startsWith(QStringLiteral("not loaded: "))) << name;
    frame.commandAction(ID_NEXT)->trigger();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.m_player.GetState() == zyr::PS_PLAYING; }, 2000));
  EXPECT_EQ(view.m_player.GetWidth(), 32);
}
