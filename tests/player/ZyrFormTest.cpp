#include <gtest/gtest.h>

#include <QFile>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "PlayerFixtures.h"
#include "common/LocalPath.h"
#include "player/CSizeBar.h"
#include "player/CZyrForm.h"
#include "zyr/player/PlayState.h"

namespace {

// Counts the events of a type the watched object receives, and for paint
// events the union of their regions.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, int type) : m_type(type) { watched->installEventFilter(this); }
  int count = 0;
  QRegion painted;

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == m_type) {
      ++count;
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }

 private:
  int m_type;
};

// A view with a scripted control, shown at a size.
struct ScriptedView {
  ScriptedClass scripted;
  CZyrForm form;
  ScriptedControl* control = nullptr;

  explicit ScriptedView(QSize size = QSize(400, 300)) {
    form.resize(size);
    if (form.Create(ScriptedControl::testClassId())) control = ScriptedControl::latest();
  }
  bool show() {
    form.show();
    return QTest::qWaitForWindowExposed(&form);
  }
};

QRgb pixelAt(QWidget& widget, QPoint point) { return widget.grab().toImage().pixel(point); }

}  // namespace

TEST(ZyrForm, CreationFailsForAnUnknownControlClass) {
  CZyrForm form;
  EXPECT_FALSE(form.Create(QUuid::createUuid()));
  EXPECT_FALSE(form.m_player.hasWindow());
  ScriptedView view;
  ASSERT_NE(view.control, nullptr);
  EXPECT_EQ(view.form.m_player.id(), CZyrForm::IDC_PLAYER);
  EXPECT_EQ(view.control->parentWidget(), &view.form);
}

TEST(ZyrForm, PathForTheControlKeepsHttpNamesAloneAndJoinsOthersToTheirFolder) {
  struct Case {
    std::string folder, name;
    QByteArray path;
  };
  const Case cases[] = {
      {"/m/", "http://host/a.zyr", "http://host/a.zyr"},
      {"/m/", "http://", "/m//http://"},  // exactly the prefix: not an address
      {"/m/", "HTTP://host/a.zyr", "/m//HTTP://host/a.zyr"},
      {"/m/", "a.zyr", "/m//a.zyr"},
      {"/d\xE9j\xE0/", "\xFF.zyr", "/d\xE9j\xE0//\xFF.zyr"},  // not UTF-8: every byte kept
      {std::string(511, 'f'), "n.zyr", QByteArray(511, 'f') + "/n.zyr"},  // past 512 bytes
  };
  for (const Case& c : cases) {
    const PlayListEntry entry = entryFor(c.folder, c.name);
    EXPECT_EQ(localpath::toBytes(CZyrForm::PlayerPath(entry)), c.path) << c.name;
  }
}

TEST(ZyrForm, FilesWithOddOrLongPathsReachTheFileSystemWhole) {
  QTemporaryDir dir;
  // A folder whose name is not UTF-8, and one deep enough that folder, "/"
  // and name pass 511 bytes (the folder itself fits its 512-byte field).
  const QByteArray root = QFile::encodeName(dir.path());
  const QByteArray odd = root + "/caf\xE9/";
  QByteArray deep = root;
  while (505 - deep.size() > 201) deep += "/" + QByteArray(200, 'd');
  deep += "/" + QByteArray(504 - deep.size() - 1, 'e') + "/";
  ASSERT_EQ(deep.size(), 505);
  for (const QByteArray& folder : {odd, deep}) {
    ASSERT_TRUE(writeSample(folder + "clip.zyr", 24, 16, 3));
    PlayListEntry entry = entryFor(folder.toStdString(), "clip.zyr");
    CZyrForm form;
    form.resize(300, 200);
    ASSERT_TRUE(form.Create());
    form.LoadEntry(&entry, false);
    EXPECT_EQ(form.m_player.GetWidth(), 24) << folder.size() << " bytes";
    EXPECT_EQ(form.m_pEntry, &entry);
  }
  // Qt cannot name the folder that is not UTF-8 to remove it.
  std::filesystem::remove_all(odd.toStdString());
}

TEST(ZyrForm, TimerReportsAnEndOnlyAfterPlayingWasSeen) {
  ScriptedView view;
  ASSERT_NE(view.control, nullptr);
  QSignalSpy reports(&view.form, &CZyrForm::playbackEnded);
  struct Case {
    QList<short> states;
    QList<int> reportsAfterEachTick;
  };
  const Case cases[] = {
      {{1, 1, 3}, {0, 0, 1}},
      {{3, 3}, {0, 0}},
      {{1, 2, 3}, {0, 0, 1}},
      {{1, 3, 3}, {0, 1, 1}},  // a second 3 after a report
      {{1, 3, 1, 0, 3}, {0, 1, 1, 2, 2}},  // state 0 after playing: nothing more will play
  };
  for (const Case& c : cases) {
    CZyrForm::s_bSeenPlaying = false;
    reports.clear();
    view.control->states = c.states;
    QList<int> seen;
    for (int tick = 0; tick < c.states.size(); ++tick) {
      view.form.OnTimer();
      seen << int(reports.count());
    }
    EXPECT_EQ(seen, c.reportsAfterEachTick) << c.states.size() << " ticks";
  }
  CZyrForm::s_bSeenPlaying = false;
}

// An animation the view started counts as playing however short it is; the
// control's word that it ended runs the end check at once, and the tick that
// follows does not report the same end again.
TEST(ZyrForm, ControlsWordOfTheEndIsReportedAtOnceAndOnce) {
  ScriptedView view;
  ASSERT_NE(view.control, nullptr);
  QSignalSpy reports(&view.form, &CZyrForm::playbackEnded);
  PlayListEntry entry = entryFor("/m/", "short.zyr");
  CZyrForm::s_bSeenPlaying = false;
  view.form.LoadEntry(&entry, false);
  view.control->restingState = zyr::PS_FINISHED;
  emit view.control->playbackFinished();
  EXPECT_EQ(reports.count(), 0) << "not from inside the control's own step";
  ASSERT_TRUE(QTest::qWaitFor([&] { return reports.count() == 1; }, 2000));
  view.form.OnTimer();
  emit view.control->playbackFinished();
  QCoreApplication::processEvents();
  EXPECT_EQ(reports.count(), 1);
  CZyrForm::s_bSeenPlaying = false;
}

TEST(ZyrForm, LayoutMovesTheControlAndTellsItsSizeToTheSizeBar) {
  CSizeBar sizeBar;
  ScriptedView view(QSize(805, 603));
  ASSERT_NE(view.control, nullptr);
  QObject::connect(&view.form, &CZyrForm::playerSizeChanged, &sizeBar, &CSizeBar::ShowSize);
  ASSERT_TRUE(view.show());
  view.form.SetBackground(0, 0, 255);
  EXPECT_EQ(view.control->geometry(), QRect(80, 60, 644, 482));
  EXPECT_EQ(sizeBar.m_strSize, QStringLiteral("644 x 482"));

  // No animation: the layout itself leaves the background around the
  // control alone.
  EventCounter paints(&view.form, QEvent::Paint);
  QTest::qWait(50);
  paints.painted = QRegion();
  view.form.LayoutPlayer(805, 603);
  QTest::qWait(50);
  EXPECT_TRUE((paints.painted - view.control->geometry()).isEmpty());

  // With one it fills the whole pane again.
  view.control->width = 100;
  view.control->height = 200;
  view.form.LayoutPlayer(1000, 500);
  EXPECT_EQ(view.control->geometry(), QRect(400, 50, 200, 400));
  EXPECT_EQ(sizeBar.m_strSize, QStringLiteral("200 x 400"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
  EXPECT_TRUE(paints.painted.contains(view.form.rect()));
}

TEST(ZyrForm, BackgroundIsStoredInTheEntryAndRepaintedOnlyWhenItChanges) {
  ScriptedView view;
  ASSERT_TRUE(view.show());
  EventCounter paints(&view.form, QEvent::Paint);
  auto repainted = [&](const std::function<void()>& change) {
    QTest::qWait(30);
    paints.count = 0;
    change();
    return QTest::qWaitFor([&] { return paints.count > 0; }, 300);
  };
  PlayListEntry entry = entryFor("/m/", "a.zyr", 10, 20, 30);
  EXPECT_TRUE(repainted([&] { view.form.LoadEntry(&entry, false); }));
  EXPECT_FALSE(repainted([&] { view.form.SetBackground(10, 20, 30); })) << "its own colour";
  EXPECT_TRUE(repainted([&] { view.form.SetBackground(40, 50, 60); }));
  EXPECT_EQ(std::make_tuple(entry.red, entry.green, entry.blue), std::make_tuple(40, 50, 60));

  // With no entry every call repaints, the same colour too.
  view.form.OnEntryRemoved(&entry);
  EXPECT_EQ(view.form.m_pEntry, nullptr);
  EXPECT_TRUE(repainted([&] { view.form.SetBackground(40, 50, 60); }));
  view.form.SetBackground(1, 2, 3);
  EXPECT_EQ(entry.red, 40) << "a forgotten entry is not written";
}

TEST(ZyrForm, PaintsTheColourAroundTheControlOnceOneIsSet) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeSample(QFile::encodeName(dir.filePath(QStringLiteral("clip.zyr"))), 40, 20, 3));
  CZyrForm form;
  form.resize(400, 300);
  ASSERT_TRUE(form.Create());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRgb initial = pixelAt(form, QPoint(5, 5));
  EXPECT_EQ(initial, form.palette().color(form.backgroundRole()).rgb()) << "the default background";

  PlayListEntry entry =
      entryFor(QFile::encodeName(dir.path() + "/").toStdString(), "clip.zyr", 0, 0, 255);
  form.LoadEntry(&entry, false);
  const QRect control = form.m_player.widget()->geometry();
  EXPECT_EQ(control, QRect(40, 70, 320, 160));
  const QRgb blue = qRgb(0, 0, 255);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pixelAt(form, QPoint(5, 5)) == blue; }, 2000));
  EXPECT_NE(pixelAt(form, control.center()), blue) << "the control is not painted over";
  form.resize(500, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pixelAt(form, QPoint(495, 5)) == blue; }, 2000));
}
