/*
 * Tests the play-list pane CListForm: which names it accepts, how it drops duplicates, what a row
 * shows, how the first row is auto-selected and played, deletion, column sorting and selection by
 * mouse and keys. The helpers read the pane only through GetItemCount, GetEntry and the
 * GetFirstSelectedItem/GetNextSelectedItem chain. ResetSortDirections is called on the class, not
 * on an instance, so sort tests call it first to start from a known direction. Shown panes must be
 * exposed and then waited on with waitForRows, because appended rows reach the view later.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "TreeFixture.h"
#include "app/CMainFrame.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"
#include "support/FrameHarness.h"

namespace {

// Entry names in current row order, decoded as UTF-8.
QStringList names(const CListForm& list) {
  QStringList result;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    result << QString::fromUtf8(EntryName(*list.GetEntry(row)));
  }
  return result;
}

QList<int> selectedRows(const CListForm& list) {
  QList<int> rows;
  // The selection chain ends at -1, which is also what GetFirstSelectedItem gives when nothing is
  // selected.
  for (int row = list.GetFirstSelectedItem(); row >= 0; row = list.GetNextSelectedItem(row)) {
    rows << row;
  }
  return rows;
}

void add(CListForm& list, const PlayListEntry& entry) { list.AddEntry(&entry); }

// A pane with rows named r0.ZYR ... and nothing selected.
void fill(CListForm& list, int rows) {
  for (int row = 0; row < rows; ++row) {
    add(list, makeEntry(QStringLiteral("r%1.ZYR").arg(row).toStdString()));
  }
  // The first row added into an unselected pane is selected automatically, so it is cleared here
  // to leave no selection.
  list.SetItemSelected(0, false);
}

// The pane shown at a size with `rows` rows, all of them in the view.
bool showFilled(CListForm& list, int width, int height, int rows) {
  list.resize(width, height);
  list.show();
  // A window that never gets exposed returns false so the caller's ASSERT stops the test.
  if (!QTest::qWaitForWindowExposed(&list)) return false;
  fill(list, rows);
  return waitForRows(list);
}

}  // namespace

TEST(ListForm, HasThreeColumnsWithTitlesAlignmentsAndWidths) {
  CListForm list;
  CListViewEx* view = list.m_wndList;
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetFullRow());
  EXPECT_TRUE(view->GetShowSelAlways());
  const QAbstractItemModel* model = view->model();
  ASSERT_EQ(model->columnCount(), 3);
  const char* titles[] = {"ファイル", "作成日", "Path"};
  const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft};
  const int widths[] = {120, 100, 500};
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(),
              QString::fromUtf8(titles[column]));
    const auto alignment =
        Qt::Alignment(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, alignments[column]);
    EXPECT_EQ(view->columnWidth(column), widths[column]);
  }
}

TEST(ListForm, AcceptsZyrNamesOnly) {
  struct Case {
    std::string name;
    bool added;
  };
  // A name is accepted only if it ends in ".zyr" in any letter case: a bare ".zyr" passes, while
  // an extra digit, a trailing space, a short extension or the empty name are refused.
  const Case cases[] = {{"clip.zyr", true}, {"clip.ZYR", true},   {"CLIP.Zyr", true},
                        {".zyr", true},     {"clip.zyr1", false}, {"clip.ZY", false},
                        {"", false},        {"zyr", false},       {"clip.zyr ", false}};
  for (const Case& c : cases) {
    // A new pane per case, so no earlier entry can be taken for a duplicate.
    CListForm list;
    add(list, makeEntry(c.name));
    EXPECT_EQ(list.GetItemCount(), c.added ? 1 : 0) << c.name;
  }
}

TEST(ListForm, DropsDuplicatesByNameAndFolderBytewise) {
  CListForm list;
  add(list, makeEntry("a.ZYR", "/m/"));
  add(list, makeEntry("a.ZYR", "/m/"));
  add(list, makeEntry("a.ZYR", "/n/"));  // same name, another folder
  add(list, makeEntry("A.ZYR", "/m/"));  // names that differ in case only
  add(list, makeEntry("a.ZYR", "/M/"));
  add(list, makeEntry("a.ZYR", "/m/"));
  // Only the adds at 93 and 97 repeat the exact bytes of 92, so six adds leave four rows.
  EXPECT_EQ(list.GetItemCount(), 4);
  // A deleted row's file can be added again.
  list.DeleteEntry(0);
  // Row 0 holds a.ZYR in /m/; once it is deleted the same pair counts as new, so the count returns
  // to four.
  add(list, makeEntry("a.ZYR", "/m/"));
  EXPECT_EQ(list.GetItemCount(), 4);
}

TEST(ListForm, RowShowsNameDateTextAndFolder) {
  CListForm list;
  add(list, makeEntry("a.ZYR", "/anim/", 20030415, 93005));
  const QAbstractItemModel* model = list.m_wndList->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("a.ZYR"));
  // Date 20030415 and time 93005 show as a two-digit year, month and day, then a zero-padded time.
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("03/04/15 09:30:05"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("/anim/"));
}

TEST(ListForm, FirstAddedRowIsSelectedAndPlayedOnlyWhenNothingIsSelected) {
  CListForm list;
  QSignalSpy plays(&list, &CListForm::playRequested);
  add(list, makeEntry("a.ZYR", "/anim/"));
  // The pane had no selection, so the new row is selected and playRequested fires once.
  EXPECT_EQ(selectedRows(list), QList<int>{0});
  EXPECT_EQ(plays.count(), 1);
  add(list, makeEntry("b.ZYR", "/anim/"));
  // A selection already exists, so adding b.ZYR neither moves it nor plays.
  EXPECT_EQ(selectedRows(list), QList<int>{0});
  list.SetItemSelected(0, false);
  list.SetItemSelected(1, true);
  add(list, makeEntry("c.ZYR", "/anim/"));
  EXPECT_EQ(selectedRows(list), QList<int>{1});
  EXPECT_EQ(plays.count(), 1);
  list.SetItemSelected(1, false);
  // With nothing selected the pane selects row 0, not the new row 3, and plays again.
  add(list, makeEntry("d.ZYR", "/anim/"));
  EXPECT_EQ(selectedRows(list), QList<int>{0});
  EXPECT_EQ(plays.count(), 2);
}

TEST(ListForm, FirstAddedRowPlaysInTheWindow) {
  FrameHarness harness;
  add(*harness.frame().m_pListForm, makeEntry("a.ZYR", "/anim/"));
  // In the full frame playRequested reaches the player, whose title joins folder and name.
  EXPECT_EQ(harness.frame().windowTitle(), QStringLiteral("/anim/a.ZYR - Pelmora"));
}

TEST(ListForm, DoubleClickPlaysTheFirstSelectedRow) {
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  CListForm& list = *frame.m_pListForm;
  add(list, makeEntry("a.ZYR", "/anim/"));
  add(list, makeEntry("b.ZYR", "/anim/"));
  ASSERT_TRUE(waitForRows(list));
  CListViewEx* view = list.m_wndList;
  const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
  // The single click selects row 1 first, so the double click plays that row rather than row 0.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("/anim/b.ZYR - Pelmora"));
}

TEST(ListForm, DeletingTheSelectionKeepsTheOtherRowsInOrder) {
  CListForm list;
  fill(list, 6);
  QSignalSpy removed(&list, &CListForm::entryRemoved);
  QStringList removedNames;
  // The slot reads the entry, so the pane must keep it alive until the signal returns.
  QObject::connect(&list, &CListForm::entryRemoved, [&removedNames](const PlayListEntry* entry) {
    removedNames << QString::fromUtf8(EntryName(*entry));  // still readable here
  });
  // Kept as a pointer to check that deletion moves rows without replacing their entries.
  const PlayListEntry* kept = list.GetEntry(4);

  list.DeleteEntry(-1);  // nothing selected: nothing happens
  EXPECT_EQ(list.GetItemCount(), 6);
  list.SetItemSelected(1, true);
  list.SetItemSelected(3, true);
  // Rows 1 and 3 go; the signals come in ascending row order.
  list.DeleteEntry(-1);
  EXPECT_EQ(names(list), (QStringList{"r0.ZYR", "r2.ZYR", "r4.ZYR", "r5.ZYR"}));
  EXPECT_EQ(removedNames, (QStringList{"r1.ZYR", "r3.ZYR"}));
  EXPECT_EQ(list.GetEntry(2), kept);  // entries stay where they are
  EXPECT_EQ(list.GetFirstSelectedItem(), -1);

  // Index 7 is past the four rows and is ignored.
  list.DeleteEntry(7);
  EXPECT_EQ(list.GetItemCount(), 4);
  // A non-negative index deletes that row whatever the selection; three signals in all, two plus
  // one.
  list.DeleteEntry(1);
  EXPECT_EQ(names(list), (QStringList{"r0.ZYR", "r4.ZYR", "r5.ZYR"}));
  EXPECT_EQ(removed.count(), 3);
  // Both -1 and the row count are out of range and give null.
  EXPECT_EQ(list.GetEntry(-1), nullptr);
  EXPECT_EQ(list.GetEntry(3), nullptr);
}

TEST(ListForm, EachColumnSortsDescendingThenAscendingByTurns) {
  CListForm::ResetSortDirections();
  CListForm list;
  add(list, makeEntry("b.ZYR", "/2/", 20030415, 100000));
  add(list, makeEntry("a.ZYR", "/3/", 20030415, 93005));
  add(list, makeEntry("c.ZYR", "/1/", 20020101, 0));
  add(list, makeEntry("B.ZYR", "/1/", 20030415, 93005));  // same date as a.ZYR

  // Keys are date then time: b is 20030415100000, a and B tie at 20030415093005, and c is the
  // oldest.
  list.SortByColumn(1);  // newest first; equal keys in reverse of their stable order
  EXPECT_EQ(names(list), (QStringList{"b.ZYR", "B.ZYR", "a.ZYR", "c.ZYR"}));
  // b.ZYR was auto-selected when added, yet after this sort neither a selection nor a focused row
  // remains.
  EXPECT_EQ(list.GetFirstSelectedItem(), -1);
  EXPECT_EQ(list.m_wndList->FocusedRow(), -1);

  list.SetItemSelected(0, true);  // b.ZYR
  list.SortByColumn(1);           // oldest first; the selection moves with its row
  EXPECT_EQ(names(list), (QStringList{"c.ZYR", "B.ZYR", "a.ZYR", "b.ZYR"}));
  EXPECT_EQ(selectedRows(list), QList<int>{3});

  // Names compare as bytes, so lower case sorts above upper case: c, b, a, then B.
  list.SortByColumn(0);  // its own rhythm: descending first
  EXPECT_EQ(names(list), (QStringList{"c.ZYR", "b.ZYR", "a.ZYR", "B.ZYR"}));
  EXPECT_EQ(list.GetFirstSelectedItem(), -1);
  list.SortByColumn(0);
  EXPECT_EQ(names(list), (QStringList{"B.ZYR", "a.ZYR", "b.ZYR", "c.ZYR"}));
  list.SortByColumn(2);
  // The descending pass puts c before B within /1/, and the stable ascending pass keeps that
  // order.
  list.SortByColumn(2);  // ascending by folder, stable within /1/
  EXPECT_EQ(names(list), (QStringList{"c.ZYR", "B.ZYR", "b.ZYR", "a.ZYR"}));
  list.SortByColumn(1);  // the third click on a column is descending again
  // Stable ascending by date would give c, B, a, b; descending reverses it, tie included, so a
  // comes before B.
  EXPECT_EQ(names(list), (QStringList{"b.ZYR", "a.ZYR", "B.ZYR", "c.ZYR"}));
}

TEST(ListForm, ClickingAColumnHeaderSortsByIt) {
  CListForm::ResetSortDirections();
  CListForm list;
  ASSERT_TRUE(showFilled(list, 600, 300, 3));
  QHeaderView* header = list.m_wndList->header();
  // Ten pixels into the name section, at half the header height.
  const QPoint name(header->sectionViewportPosition(0) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
  // The first click on the name column sorts descending.
  EXPECT_EQ(names(list), (QStringList{"r2.ZYR", "r1.ZYR", "r0.ZYR"}));
}

TEST(ListForm, SettingASelectionLeavesFocusAndScrollAlone) {
  CListForm list;
  // A hundred rows in 150 pixels forces a scroll bar.
  ASSERT_TRUE(showFilled(list, 400, 150, 100));
  CListViewEx* view = list.m_wndList;
  view->setCurrentIndex(view->model()->index(5, 0));
  // setCurrentIndex may also select row 5; clearing it leaves row 5 focused but unselected.
  list.SetItemSelected(5, false);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  const int scroll = view->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  // Row 90 lies outside the view, so selecting it would move the scroll bar if selection scrolled.
  list.SetItemSelected(90, true);
  list.SetItemSelected(2, true);
  // The chain runs in row order, not in the order the rows were selected.
  EXPECT_EQ(selectedRows(list), (QList<int>{2, 90}));
  EXPECT_EQ(list.GetNextSelectedItem(2), 90);
  EXPECT_EQ(list.GetNextSelectedItem(90), -1);
  EXPECT_EQ(view->FocusedRow(), 5);
  EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
}

// The selection lives in the rows; clicks and keys must still select as in
// any list: plain, Ctrl and Shift clicks, Shift with the arrow keys.
TEST(ListForm, MouseAndKeysSelectRows) {
  CListForm list;
  ASSERT_TRUE(showFilled(list, 400, 300, 8));
  CListViewEx* view = list.m_wndList;
  view->setFocus();
  auto click = [view](int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(view->model()->index(row, 0)).center());
  };
  click(1);
  EXPECT_EQ(selectedRows(list), QList<int>{1});
  click(3, Qt::ControlModifier);
  EXPECT_EQ(selectedRows(list), (QList<int>{1, 3}));
  click(1, Qt::ControlModifier);
  EXPECT_EQ(selectedRows(list), QList<int>{3});
  click(5, Qt::ShiftModifier);  // from the row clicked last
  EXPECT_EQ(selectedRows(list), (QList<int>{1, 2, 3, 4, 5}));
  click(2, Qt::ShiftModifier);  // the range shrinks back
  EXPECT_EQ(selectedRows(list), (QList<int>{1, 2, 3}));
  click(6);
  EXPECT_EQ(selectedRows(list), QList<int>{6});
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  // The first Shift+Down extends the selection to row 7 and the second finds no row below.
  QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(selectedRows(list), (QList<int>{6, 7}));  // no row below the last
  // A plain arrow key moves to row 6 and collapses the selection to it.
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(selectedRows(list), QList<int>{6});
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedRows(list).size(), 8);
}
