/*
 * Tests the main window that FrameHarness builds. It checks menu and toolbar contents with their
 * command ids, prompts split into status tips and tooltips, enabled states and shortcuts, splitter
 * sizes, start state and title, the status bar, toolbar icons, and the names a screen reader
 * reads. Actions are found by the command id held in their data, either through commandAction or
 * by reading QAction::data.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QHeaderView>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>

#include "app/CMainFrame.h"
#include "browser/CFolderTreeCtrl.h"
#include "browser/CTreeForm.h"
#include "listfile/CPelmoraDoc.h"
#include "player/CColorBar.h"
#include "player/CColorSlider.h"
#include "player/CSizeBar.h"
#include "player/CZyrForm.h"
#include "support/FrameHarness.h"

using namespace cmd;

namespace {

// One expected menu item. An id of 0 marks a separator, whose text is not checked.
struct MenuEntry {
  int id;  // 0: separator
  const char* text;
};

// Checks the title, the item count, and for each item either that it is a separator or its id and
// its exact text.
void expectMenu(QMenu* menu, const char* title, const std::vector<MenuEntry>& expected) {
  EXPECT_EQ(menu->title(), QString::fromUtf8(title));
  const QList<QAction*> actions = menu->actions();
  // ASSERT on the count returns from the helper, so the indexing below stays within the actual
  // list.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size())) << title;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QAction* action = actions[static_cast<qsizetype>(i)];
    if (expected[i].id == 0) {
      EXPECT_TRUE(action->isSeparator()) << title << " item " << i;
      continue;
    }
    EXPECT_EQ(action->data().toInt(), expected[i].id) << title << " item " << i;
    EXPECT_EQ(action->text(), QString::fromUtf8(expected[i].text)) << title << " item " << i;
  }
}

}  // namespace

TEST(MainFrame, MenuBarHoldsEveryItemWithItsIdAndText) {
  FrameHarness harness;
  const QList<QAction*> menus = harness.frame().menuBar()->actions();
  ASSERT_EQ(menus.size(), 4);
  // Texts are compared exactly, including the & mnemonic and the tab followed by the shortcut
  // text.
  expectMenu(menus[0]->menu(), "ﾌｧｲﾙ(&F)",
             {{ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
              {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
              {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
              {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
              {0, nullptr},
              {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
              {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
              {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
              {0, nullptr},
              {ID_RECENT_FILES, "最近使ったﾌｧｲﾙ"},
              {0, nullptr},
              {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}});
  expectMenu(menus[1]->menu(), "編集(&E)",
             {{ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
              {0, nullptr},
              {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
              {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
              {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"}});
  expectMenu(menus[2]->menu(), "表示(&V)",
             {{ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
              {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
              {0, nullptr},
              {ID_VIEW_FULL_SCREEN, "全画面表示(&F)\tF11"},
              {0, nullptr},
              {ID_STEP_FORWARD, "1 コマ進む(&N)\t."},
              {ID_STEP_BACK, "1 コマ戻る(&B)\t,"},
              {ID_FIRST_FRAME, "最初のコマ(&H)\tHome"},
              {ID_LAST_FRAME, "最後のコマ(&E)\tEnd"}});
  expectMenu(menus[3]->menu(), "ﾍﾙﾌﾟ(&H)", {{ID_APP_ABOUT, "Pelmora のﾊﾞｰｼﾞｮﾝ情報(&A)..."}});
}

TEST(MainFrame, ToolBarHoldsTheTwentyTwoItemsInOrder) {
  FrameHarness harness;
  // 0 stands for a separator. Twenty-two items in all, seven of them separators; ID_NEXT_FILE is
  // not on the toolbar.
  const std::vector<int> expected{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_ADD_TO_LIST,
                                  ID_DELETE_FROM_LIST, 0, ID_FILE_NOT_LOOP, ID_FILE_LOOP,
                                  ID_LIST_LOOP, 0, ID_REWIND, ID_PLAY, ID_PAUSE, ID_PREV, ID_NEXT,
                                  0, ID_SAVE_JPEG, 0, ID_COLOR, 0, ID_SIZE_DISPLAY};
  std::vector<int> actual;
  for (QAction* action : harness.frame().m_wndToolBar->actions()) {
    actual.push_back(action->isSeparator() ? 0 : action->data().toInt());
  }
  EXPECT_EQ(actual, expected);
}

TEST(MainFrame, PromptsGiveStatusTextAndToolTip) {
  FrameHarness harness;
  QAction* add = harness.frame().commandAction(ID_ADD_TO_LIST);
  // The status tip is the prompt's part before its line break, and the tooltip is the part after
  // it.
  EXPECT_EQ(add->statusTip(),
            QString::fromUtf8("選択したフォルダ以下、またはＺＹＲファイルをリストに追加する"));
  EXPECT_EQ(add->toolTip(), QString::fromUtf8("リストに追加"));
  EXPECT_EQ(harness.frame().commandAction(ID_PLAY)->toolTip(), QStringLiteral("Play"));
  EXPECT_EQ(harness.frame().commandAction(ID_FILE_SAVE_AS)->statusTip(),
            QString::fromUtf8("作業中のﾌｧｲﾙを新しい名前で保存"));
}

TEST(MainFrame, CommandsWithoutHandlerAreDisabledOthersEnabled) {
  FrameHarness harness;
  // These commands have no handler and stay disabled. ID_RECENT_FILES is also disabled while there
  // are no recent files.
  for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY,
                 ID_EDIT_PASTE, ID_RECENT_FILES}) {
    EXPECT_FALSE(harness.frame().commandAction(id)->isEnabled()) << id;
  }
  for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_PLAY, ID_PAUSE,
                 ID_REWIND, ID_PREV, ID_NEXT, ID_ADD_TO_LIST, ID_DELETE_FROM_LIST, ID_SAVE_JPEG,
                 ID_FILE_NOT_LOOP, ID_FILE_LOOP, ID_LIST_LOOP, ID_APP_ABOUT, ID_APP_EXIT,
                 ID_FILE_PRINT_SETUP, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
    EXPECT_TRUE(harness.frame().commandAction(id)->isEnabled()) << id;
  }
}

TEST(MainFrame, AcceleratorsAreBoundToTheirCommands) {
  FrameHarness harness;
  auto keysOf = [&](int id) { return harness.frame().commandAction(id)->shortcuts(); };
  // contains() checks one key in each action's shortcut list, so a command may also carry other
  // keys besides the one checked.
  EXPECT_TRUE(keysOf(ID_DELETE_FROM_LIST).contains(QKeySequence(Qt::Key_Delete)));
  EXPECT_TRUE(keysOf(ID_ADD_TO_LIST).contains(QKeySequence(Qt::Key_Insert)));
  EXPECT_TRUE(keysOf(ID_EDIT_COPY).contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
  EXPECT_TRUE(keysOf(ID_EDIT_CUT).contains(QKeySequence(Qt::SHIFT | Qt::Key_Delete)));
  EXPECT_TRUE(keysOf(ID_EDIT_UNDO).contains(QKeySequence(Qt::ALT | Qt::Key_Backspace)));
  EXPECT_TRUE(keysOf(ID_PREV_PANE).contains(QKeySequence(Qt::SHIFT | Qt::Key_F6)));
  EXPECT_TRUE(keysOf(ID_FILE_SAVE).contains(QKeySequence(Qt::CTRL | Qt::Key_S)));
}

TEST(MainFrame, DeleteKeyActsWhileTheFolderPaneHasTheFocus) {
  FrameHarness harness;
  QWidget* pane = harness.frame().m_pTreeForm;
  // The pane is given a focus policy first, since setFocus has no effect on a widget that cannot
  // take focus.
  pane->setFocusPolicy(Qt::StrongFocus);
  pane->setFocus();
  QSignalSpy deleted(harness.frame().commandAction(ID_DELETE_FROM_LIST), &QAction::triggered);
  QTest::keyClick(pane, Qt::Key_Delete);
  // The Delete key triggers the command exactly once even while the focus is on the folder pane
  // rather than the list.
  EXPECT_EQ(deleted.count(), 1);
}

TEST(MainFrame, SplittersStartAtTheirSizesAndShrinkToTheMinimum) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  EXPECT_TRUE(frame.m_bSplitterCreated);
  // The first panes start at 250 and 200 pixels.
  EXPECT_EQ(frame.m_wndSplitter->sizes().at(0), 250);
  EXPECT_EQ(frame.m_wndSubSplitter->sizes().at(0), 200);
  frame.resize(1200, 800);
  QTest::qWait(10);
  // After the window grows, the left column keeps its 250 pixels and the extra space goes to the
  // other pane.
  EXPECT_EQ(frame.m_wndSplitter->sizes().at(0), 250) << "the left column keeps its width";
  frame.m_wndSplitter->setSizes({1, 2000});
  frame.m_wndSubSplitter->setSizes({1, 2000});
  // A request for 1 pixel gives 10, the first pane's minimum in both splitters.
  EXPECT_EQ(frame.m_wndSplitter->sizes().at(0), 10);
  EXPECT_EQ(frame.m_wndSubSplitter->sizes().at(0), 10);
}

TEST(MainFrame, ExactlyListLoopIsPressedAtStart) {
  FrameHarness harness;
  // Only ListLoop is checked among the three loop actions at start.
  EXPECT_EQ(harness.frame().m_nPlayMode, ListLoop);
  EXPECT_FALSE(harness.frame().commandAction(ID_FILE_NOT_LOOP)->isChecked());
  EXPECT_FALSE(harness.frame().commandAction(ID_FILE_LOOP)->isChecked());
  EXPECT_TRUE(harness.frame().commandAction(ID_LIST_LOOP)->isChecked());
}

TEST(MainFrame, SizeEventBeforeThePanesExistIsHarmless) {
  TempConfig config;
  ScriptedDialogs dialogs;
  CPelmoraDoc document(dialogs);
  // The frame is built without the harness, so its panes do not exist yet when the resize arrives.
  // The test requires that m_wndSplitter stays null and that nothing fails.
  CMainFrame frame(&document, &dialogs);
  QResizeEvent resize(QSize(640, 480), QSize(100, 100));
  QCoreApplication::sendEvent(&frame, &resize);
  EXPECT_FALSE(frame.m_bSplitterCreated);
  EXPECT_EQ(frame.m_wndSplitter, nullptr);
}

TEST(MainFrame, TitleAtStartIsUntitled) {
  FrameHarness harness;
  // The title is kUntitled followed by kTitleSuffix.
  EXPECT_EQ(harness.frame().windowTitle(), QString::fromUtf8("無題 - Pelmora"));
}

TEST(MainFrame, BarsFillTheirSlotsOnePixelInsideTopAndBottom) {
  FrameHarness harness;
  const std::pair<QWidget*, int> barsAndWidths[] = {{harness.frame().m_pColorBar, 210},
                                                     {harness.frame().m_pSizeBar, 80}};
  for (const auto& [bar, width] : barsAndWidths) {
    QWidget* holder = bar->parentWidget();
    EXPECT_EQ(holder->width(), width);
    // Each bar sits 1 pixel below its holder's top and is 2 pixels shorter than the holder, so it
    // leaves 1 pixel at top and bottom.
    EXPECT_EQ(bar->geometry(), QRect(0, 1, width, holder->height() - 2));
    EXPECT_TRUE(bar->isVisible());
  }
}

TEST(MainFrame, StatusBarShowsIdleTextThenThePromptOfThePointedCommand) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  // The idle text shows at start. A status-tip event shows the prompt's first part, and an empty
  // tip brings the idle text back.
  EXPECT_EQ(frame.messagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
  QStatusTipEvent pointed(frame.commandAction(ID_PLAY)->statusTip());
  QCoreApplication::sendEvent(&frame, &pointed);
  EXPECT_EQ(frame.messagePane()->text(), QString::fromUtf8("アニメを再生する"));
  QStatusTipEvent left{QString()};
  QCoreApplication::sendEvent(&frame, &left);
  EXPECT_EQ(frame.messagePane()->text(), QString::fromUtf8("ﾚﾃﾞｨ"));
  QStringList indicators;
  for (QLabel* label : frame.m_wndStatusBar->findChildren<QLabel*>()) {
    // The indicators are the labels tagged with a commandId property; all other labels of the
    // status bar are ignored.
    if (label->property("commandId").isValid()) indicators << label->text();
  }
  EXPECT_EQ(indicators, (QStringList{QString::fromUtf8("ｶﾅ"), "CAP", "NUM", "SCRL"}));
}

TEST(MainFrame, ToolbarIconsLoad) {
  FrameHarness harness;
  for (int id : {ID_FILE_NEW, ID_PLAY, ID_LIST_LOOP, ID_SAVE_JPEG}) {
    // Each icon must give a non-null pixmap at the toolbar size of 16×15.
    EXPECT_FALSE(harness.frame().commandAction(id)->icon().pixmap(16, 15).isNull()) << id;
  }
}

TEST(MainFrame, ControlsHaveTheNamesAndValuesAScreenReaderReads) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  auto text = [](QWidget* widget, QAccessible::Text kind) {
    return QAccessible::queryAccessibleInterface(widget)->text(kind);
  };
  CColorBar& bar = *frame.m_pColorBar;
  // SetColor(10, 20, 30, true) sets the colour, and the label's description is its lower-case hex:
  // 10 is 0a, 20 is 14 and 30 is 1e, giving "0a141e".
  bar.SetColor(10, 20, 30, true);
  const std::pair<QWidget*, const char*> named[] = {
      {bar.m_sliderRed, "赤"},
      {bar.m_sliderGreen, "緑"},
      {bar.m_sliderBlue, "青"},
      {bar.findChild<QLabel*>(QStringLiteral("m_strColor")), "背景色"},
      {frame.m_pSizeBar->findChild<QLabel*>(QStringLiteral("m_strSize")), "プレーヤーのサイズ"},
      {frame.m_pTreeForm->m_wndTree, "フォルダ"},
      {frame.findChild<QAbstractItemView*>(QStringLiteral("m_wndList")), "プレイリスト"},
      {frame.m_pPlayerView, "プレーヤー"},
  };
  for (const auto& [widget, name] : named) {
    // A missing child would be null, so the test stops before querying it.
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(text(widget, QAccessible::Name), QString::fromUtf8(name));
  }
  // The green slider's value is read through the accessibility value interface, not from the
  // slider itself.
  QAccessibleValueInterface* green = QAccessible::queryAccessibleInterface(bar.m_sliderGreen)->valueInterface();
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->currentValue().toInt(), 20);
  EXPECT_EQ(text(bar.findChild<QLabel*>(QStringLiteral("m_strColor")), QAccessible::Description),
            QStringLiteral("0a141e"));

  // Every button, slider, label and list of the window is named; scroll bars
  // and column headers are read by their role and their sections' titles.
  for (QWidget* widget : frame.findChildren<QWidget*>()) {
    if (!widget->isVisible() || qobject_cast<QScrollBar*>(widget) || qobject_cast<QHeaderView*>(widget)) {
      continue;
    }
    // Only buttons, sliders, labels and item views must be named, so other widgets, such as
    // containers, are skipped.
    if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QAbstractSlider*>(widget) &&
        !qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractItemView*>(widget)) {
      continue;
    }
    // The message names the class and object name of any unnamed widget.
    EXPECT_FALSE(text(widget, QAccessible::Name).isEmpty())
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
}
