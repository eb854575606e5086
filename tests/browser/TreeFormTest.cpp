/*
 * Tests CTreeForm, the pane that holds the folder tree, either alone or inside the main frame
 * built by FrameHarness. The form keeps the tree covering its whole rect and records the path of
 * the selected item in m_strSelectedPath. On a double-click it emits addToListRequested with that
 * path while the tree still expands the folder. Top-level icons only appear once the window has
 * painted, so that test polls for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeWidgetItem>

#include "support/TempTree.h"
#include "app/CMainFrame.h"
#include "browser/CFolderTreeCtrl.h"
#include "browser/CTreeForm.h"
#include "support/FrameHarness.h"

namespace {

QTreeWidgetItem* child(const QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i) {
    if (item->child(i)->text(0) == text) return item->child(i);
  }
  return nullptr;
}

// The events of a real double-click: press, release, double-click, release.
void doubleClick(CFolderTreeCtrl* tree, QTreeWidgetItem* item) {
  // Scrolling first makes sure the item's rect lies inside the viewport. The first click also
  // makes the item current, which the form takes as the selected path.
  tree->scrollToItem(item);
  const QPoint at = tree->visualItemRect(item).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

TEST(TreeForm, TreeFillsThePaneAsThePaneResizes) {
  FrameHarness harness;
  CTreeForm* form = harness.frame().m_pTreeForm;
  ASSERT_NE(form->m_wndTree, nullptr);
  EXPECT_EQ(form->m_wndTree->geometry(), form->rect());
  EXPECT_GT(form->m_wndTree->topLevelItemCount(), 0);  // filled at creation

  // After the splitters give the pane 173 by 311, the tree's geometry must again equal the form's
  // rect, so the form resizes the tree on each resize.
  harness.frame().m_wndSplitter->setSizes({173, 600});
  harness.frame().m_wndSubSplitter->setSizes({311, 200});
  EXPECT_EQ(form->width(), 173);
  EXPECT_EQ(form->height(), 311);
  EXPECT_EQ(form->m_wndTree->geometry(), form->rect());
}

TEST(TreeForm, SelectedPathFollowsTheSelectionAndOutlivesItsItem) {
  TempTree files{"a/", "a/clip.zyr"};
  CTreeForm form;
  CFolderTreeCtrl* tree = form.m_wndTree;
  EXPECT_TRUE(form.m_strSelectedPath.isEmpty());
  ASSERT_TRUE(tree->DisplayTree(files.path(), true));
  // Getting the focus makes the first item current without selecting it.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(tree, &focusIn);
  ASSERT_NE(tree->currentItem(), nullptr);
  // The current item set by focus alone leaves the path empty, so the path follows the selection.
  EXPECT_TRUE(form.m_strSelectedPath.isEmpty());

  QTreeWidgetItem* a = child(tree->topLevelItem(0), QStringLiteral("a"));
  tree->expandItem(a);

  tree->setCurrentItem(child(a, QStringLiteral("clip.zyr")));
  EXPECT_EQ(form.m_strSelectedPath, files.path("a/clip.zyr"));
  tree->collapseItem(a);  // the selected item is deleted with the folder's children
  // The path is a copy kept in the form, so it outlives the deleted item, while the tree's current
  // item becomes null.
  EXPECT_EQ(form.m_strSelectedPath, files.path("a/clip.zyr"));
  EXPECT_EQ(tree->currentItem(), nullptr);

  tree->setCurrentItem(a);
  EXPECT_EQ(form.m_strSelectedPath, files.path("a"));
}

TEST(TreeForm, DoubleClickAsksToAddTheSelectedPathAndTogglesTheFolder) {
  TempTree files{"a/", "a/clip.zyr"};
  CTreeForm form;
  form.resize(300, 400);
  // The form is shown and exposed so that the mouse events hit real item rectangles.
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  CFolderTreeCtrl* tree = form.m_wndTree;
  ASSERT_TRUE(tree->DisplayTree(files.path(), true));
  tree->expandItem(tree->topLevelItem(0));
  QSignalSpy added(&form, &CTreeForm::addToListRequested);

  QTreeWidgetItem* a = child(tree->topLevelItem(0), QStringLiteral("a"));
  doubleClick(tree, a);
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), files.path("a"));
  // The folder was collapsed before the double-click, so it ends up expanded.
  EXPECT_TRUE(a->isExpanded());

  doubleClick(tree, child(a, QStringLiteral("clip.zyr")));
  ASSERT_EQ(added.count(), 2);
  EXPECT_EQ(added.at(1).at(0).toString(), files.path("a/clip.zyr"));
}

TEST(TreeForm, TopLevelItemsGetThePlatformIconsOnceTheWindowHasPainted) {
  FrameHarness harness;
  QTreeWidgetItem* root = harness.frame().m_pTreeForm->m_wndTree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  // Looks for any pixel of the 16 by 16 icon that is not fully transparent, and qWaitFor retries
  // for up to 5000 ms.
  auto drawsSomething = [root] {
    const QImage image = root->icon(0).pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) != 0) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(drawsSomething, 5000));
}
