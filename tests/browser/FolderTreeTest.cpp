/*
 * Tests CFolderTreeCtrl, a tree widget that DisplayTree fills with folders and ZYR files under a
 * root and that reads a folder only when it is expanded. An unread folder that might have
 * something to show carries one placeholder child, which is what showsButton detects. Collapsing
 * deletes the children and brings the placeholder back, and expanding reads the folder again.
 * Browser builds a TempTree from entry names, where a trailing '/' marks a folder, and shows it in
 * root mode. GetItemPath rebuilds a full path from the item names, and the non-UTF-8 test checks
 * that this path converts back to the exact bytes on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

#include "browser/CFolderTreeCtrl.h"
#include "common/LocalPath.h"
#include "support/AsNobody.h"
#include "support/TempTree.h"

namespace {

// Lists the texts of the direct children in tree order. An unread folder would give one empty
// string for its placeholder, so the tests check that with showsButton instead.
QStringList names(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

// An unread folder: exactly one child with empty text and no name bytes.
bool showsButton(const QTreeWidgetItem* item) {
  // The role check keeps a real child whose text happens to be empty from being taken for the
  // placeholder.
  return item->childCount() == 1 && item->child(0)->text(0).isEmpty() &&
         item->child(0)->data(0, CFolderTreeCtrl::NameBytesRole).isNull();
}

// Returns the first child with exactly this text, or null, so the callers can assert instead of
// crashing.
QTreeWidgetItem* child(const QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i) {
    if (item->child(i)->text(0) == text) return item->child(i);
  }
  return nullptr;
}

// A tree shown in root mode on a temporary folder.
struct Browser {
  // Runs display in the constructor so root is set. An ASSERT inside a void function only returns
  // from display, leaving root null if it fails.
  explicit Browser(std::initializer_list<QByteArray> entries) : files(entries) { display(); }

  void display() {
    ASSERT_TRUE(tree.DisplayTree(files.path(), true));
    root = tree.topLevelItem(0);
    ASSERT_NE(root, nullptr);
  }

  // Expands each folder on the way, as the user would, and returns the last.
  QTreeWidgetItem* open(const QStringList& route) {
    QTreeWidgetItem* item = root;
    for (const QString& name : route) {
      item = child(item, name);
      // Stops at the first missing name and returns null rather than expanding further.
      if (!item) return nullptr;
      tree.expandItem(item);
    }
    return item;
  }

  TempTree files;
  CFolderTreeCtrl tree;
  QTreeWidgetItem* root = nullptr;
};

}  // namespace

// Folders come first, then ZYR files, each sorted without regard to case ("Alpha" before "beta",
// "a.Zyr" before "B.ZYR"). The .zyr ending matches in any case, and hidden names are listed too.
// ".hidden.zyr" comes first because '.' sorts before letters, while "clip.zyr1" and "notes.txt"
// are left out.
TEST(FolderTree, ListsFoldersFirstThenZyrFilesEachSorted) {
  Browser browser{"beta/", "Alpha/", "gamma/", "clip.zyr", "clip.zyr1", "B.ZYR", "a.Zyr",
                  "notes.txt", ".hidden.zyr"};
  EXPECT_EQ(names(browser.root), (QStringList{"Alpha", "beta", "gamma", ".hidden.zyr", "a.Zyr",
                                              "B.ZYR", "clip.zyr"}));
}

// The table sets when the placeholder appears: a hidden subfolder or a text file gives one, while
// a folder holding only a hidden ZYR file, or nothing, gives none. Expanding still lists whatever
// ZYR files and folders are really there.
TEST(FolderTree, ExpandButtonShowsWhenOpeningWouldShowSomething) {
  Browser browser{"hiddenSub/",  "hiddenSub/.sub/",      "hiddenZyrOnly/",
                  "hiddenZyrOnly/.x.zyr", "textOnly/", "textOnly/notes.txt",
                  "hiddenZyrAndText/", "hiddenZyrAndText/.x.zyr", "hiddenZyrAndText/notes.txt",
                  "empty/"};
  const struct {
    const char* folder;
    bool button;
    QStringList listed;  // once opened, for whatever reason
  } cases[] = {{"hiddenSub", true, {".sub"}},
               {"hiddenZyrOnly", false, {".x.zyr"}},
               {"textOnly", true, {}},
               {"hiddenZyrAndText", true, {".x.zyr"}},
               {"empty", false, {}}};
  for (const auto& c : cases) {
    QTreeWidgetItem* folder = child(browser.root, QString::fromUtf8(c.folder));
    ASSERT_NE(folder, nullptr) << c.folder;
    EXPECT_EQ(showsButton(folder), c.button) << c.folder;
    // A folder without the button has no children at all before it is opened.
    EXPECT_EQ(c.button ? 1 : 0, folder->childCount()) << c.folder;
    browser.tree.expandItem(folder);
    EXPECT_EQ(names(folder), c.listed) << c.folder;
  }
}

// The files added while "a" is collapsed show up after expanding, so the folder is read again
// rather than restored from memory.
TEST(FolderTree, CollapseForgetsAndExpandRereads) {
  Browser browser{"a/", "a/one.zyr"};
  QTreeWidgetItem* a = browser.open({"a"});
  ASSERT_EQ(names(a), QStringList{"one.zyr"});

  browser.tree.collapseItem(a);
  EXPECT_TRUE(showsButton(a));
  browser.files.add({"a/two.zyr", "a/new/"});
  browser.tree.expandItem(a);
  EXPECT_EQ(names(a), (QStringList{"new", "one.zyr", "two.zyr"}));
}

// The root item shows the full root path, while m_strRootPath keeps that path with a trailing '/'.
// GetItemPath(nullptr) gives an empty string.
TEST(FolderTree, ItemPathsAreRebuiltFromTheNames) {
  Browser browser{"dir/", "dir/movie.ZYR"};
  QTreeWidgetItem* dir = browser.open({"dir"});
  EXPECT_EQ(browser.root->text(0), browser.files.path());
  EXPECT_EQ(browser.tree.GetItemPath(browser.root), browser.files.path());
  EXPECT_EQ(browser.tree.GetItemPath(dir), browser.files.path("dir"));
  EXPECT_EQ(browser.tree.GetItemPath(child(dir, QStringLiteral("movie.ZYR"))),
            browser.files.path("dir/movie.ZYR"));
  EXPECT_EQ(browser.tree.GetItemPath(nullptr), QString());
  EXPECT_EQ(browser.tree.m_strRootPath, browser.files.path() + QLatin1Char('/'));
}

// With an empty root, DisplayTree shows "/" first and HOME as a second top-level item by its full
// path, unless HOME is empty or "/", and m_strRootPath stays empty. A child of "/" gets "/etc",
// with no doubled slash.
TEST(FolderTree, TopLevelShowsTheRootThenHomeByFullPath) {
  CFolderTreeCtrl tree;
  ASSERT_TRUE(tree.DisplayTree(QString(), true));
  EXPECT_TRUE(tree.m_strRootPath.isEmpty());
  QTreeWidgetItem* root = tree.topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("/"));
  EXPECT_EQ(tree.GetItemPath(root), QStringLiteral("/"));
  EXPECT_TRUE(showsButton(root));

  tree.expandItem(root);
  QTreeWidgetItem* etc = child(root, QStringLiteral("etc"));
  ASSERT_NE(etc, nullptr);
  EXPECT_EQ(tree.GetItemPath(etc), QStringLiteral("/etc"));

  const QString home = QDir::cleanPath(QFile::decodeName(qgetenv("HOME")));
  if (!home.isEmpty() && home != QStringLiteral("/")) {
    ASSERT_GE(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), home);
    EXPECT_EQ(tree.GetItemPath(tree.topLevelItem(1)), home);
  }
}

// Each route under /proc and /sys is expanded step by step. The test passes when every step finds
// its child and the last path is the route joined under "/".
TEST(FolderTree, SystemFoldersOpenWithoutHanging) {
  CFolderTreeCtrl tree;
  ASSERT_TRUE(tree.DisplayTree(QStringLiteral("/"), true));
  QTreeWidgetItem* root = tree.topLevelItem(0);
  for (const QStringList& route :
       {QStringList{"proc", "self", "fd"}, QStringList{"proc", "self", "task"},
        QStringList{"sys", "class", "net"}, QStringList{"sys", "devices"}}) {
    QTreeWidgetItem* item = root;
    for (const QString& name : route) {
      item = child(item, name);
      ASSERT_NE(item, nullptr) << qPrintable(route.join('/'));
      tree.expandItem(item);
    }
    EXPECT_EQ(tree.GetItemPath(item), QLatin1Char('/') + route.join('/'));
  }
}

// DisplayTree still returns true for a missing root. The tree stays empty and m_strLastError holds
// exactly this text, spelling included.
TEST(FolderTree, RootThatCannotBeFoundLeavesTheTreeEmptyWithItsError) {
  TempTree files;
  CFolderTreeCtrl tree;
  EXPECT_TRUE(tree.DisplayTree(files.path("missing"), true));
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  EXPECT_EQ(tree.m_strLastError, QStringLiteral("Error Gettting SystemFileInfo!"));
}

// The placeholder was made while the folder existed. Expanding after the folder is removed drops
// the placeholder and adds nothing, and the path is still rebuilt from the names.
TEST(FolderTree, FolderThatVanishedBeforeExpandingShowsNoChildren) {
  Browser browser{"gone/", "gone/sub/", "gone/sub/clip.zyr"};
  QTreeWidgetItem* gone = child(browser.root, QStringLiteral("gone"));
  ASSERT_TRUE(showsButton(gone));
  browser.files.removeFolder("gone");
  browser.tree.expandItem(gone);
  EXPECT_EQ(gone->childCount(), 0);
  EXPECT_EQ(browser.tree.GetItemPath(gone), browser.files.path("gone"));
}

TEST(FolderTree, UnreadableFolderShowsNoChildren) {
  Browser browser{"locked/", "locked/sub/", "locked/clip.zyr", "open/", "open/clip.zyr"};
  // The temporary root is opened to 0755 so that the nobody user can read it, while "locked" gets
  // mode 0.
  ASSERT_EQ(::chmod(browser.files.bytes().constData(), 0755), 0);
  ASSERT_EQ(::chmod(browser.files.bytes("locked").constData(), 0), 0);
  {
    const AsNobody nobody;
    // AsNobody gives up root rights for its scope, because a root user could read the locked
    // folder anyway.
    if (!nobody.denies()) GTEST_SKIP() << "cannot give up root rights here";
    browser.display();
    QTreeWidgetItem* locked = child(browser.root, QStringLiteral("locked"));
    ASSERT_NE(locked, nullptr);
    // The locked folder is listed by its parent but gets no placeholder, and expanding it adds
    // nothing, while the readable sibling still gets its button.
    EXPECT_EQ(locked->childCount(), 0);
    browser.tree.expandItem(locked);
    EXPECT_EQ(locked->childCount(), 0);
    EXPECT_TRUE(showsButton(child(browser.root, QStringLiteral("open"))));
  }
  ::chmod(browser.files.bytes("locked").constData(), 0755);
}

// The folder's text starts with its readable ASCII part. Once it is expanded, "sub" comes before
// the file because folders come first, and the Shift_JIS name is shown decoded.
TEST(FolderTree, NameThatIsNotUtf8IsShownReadablyAndStillOpens) {
  // A folder name in no encoding, and a file name in Shift_JIS (テスト.zyr).
  const QByteArray folder = "bad\xFF\xFE";
  const QByteArray file = "\x83\x65\x83X\x83g.zyr";
  Browser browser{folder + '/', folder + '/' + file, folder + "/sub/"};
  ASSERT_EQ(browser.root->childCount(), 1);
  QTreeWidgetItem* bad = browser.root->child(0);
  EXPECT_TRUE(bad->text(0).startsWith(QStringLiteral("bad")));
  EXPECT_TRUE(showsButton(bad));

  browser.tree.expandItem(bad);
  EXPECT_EQ(names(bad), (QStringList{"sub", QString::fromUtf8("テスト.zyr")}));
  const QString filePath = browser.tree.GetItemPath(bad->child(1));
  // GetItemPath converts back to the raw bytes on disk, so stat finds the file.
  EXPECT_EQ(localpath::toBytes(filePath), browser.files.bytes(folder + '/' + file));
  struct stat status {};
  EXPECT_EQ(::stat(localpath::toBytes(filePath).constData(), &status), 0);
}

// "loop" points to itself, so it is neither a folder nor a ZYR name and is left out. "loop.zyr" is
// listed as a file with no children, and "up" points to ".", so it is listed as a folder.
TEST(FolderTree, LinksThatLoopDoNotHang) {
  Browser browser{"real/", "real/clip.zyr"};
  browser.files.link("loop", "loop");          // resolves to nothing
  browser.files.link("loop.zyr", "loop.zyr");  // a ZYR name, resolves to nothing
  browser.files.link("up", ".");               // a folder that holds itself
  browser.display();
  EXPECT_EQ(names(browser.root), (QStringList{"real", "up", "loop.zyr"}));
  EXPECT_EQ(child(browser.root, QStringLiteral("loop.zyr"))->childCount(), 0);

  // Opening "up" three times shows the same entries each time, and the path keeps the link names
  // rather than resolving them.
  QTreeWidgetItem* inner = browser.open({"up", "up", "up"});
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(names(inner), (QStringList{"real", "up", "loop.zyr"}));
  EXPECT_EQ(browser.tree.GetItemPath(inner), browser.files.path("up/up/up"));
}

// In a plain QTreeWidget the asterisk key expands every descendant, and the link "a/up" to ".."
// makes that chain endless. This tree must open only the current item and leave "b" collapsed.
TEST(FolderTree, StarKeyOpensOneLevelNotEveryFolderBelow) {
  Browser browser{"a/", "a/b/", "a/b/c/"};
  browser.files.link("a/up", "..");  // a/up/a/up/... without end
  QTreeWidgetItem* a = child(browser.root, QStringLiteral("a"));
  browser.tree.setCurrentItem(a);
  QTest::keyClick(&browser.tree, Qt::Key_Asterisk);
  EXPECT_TRUE(a->isExpanded());
  EXPECT_EQ(names(a), (QStringList{"b", "up"}));
  EXPECT_FALSE(child(a, QStringLiteral("b"))->isExpanded());
}
