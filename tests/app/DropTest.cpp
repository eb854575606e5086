/*
 * Tests dropping URLs onto the play list of a full main window. Files and folders are added in
 * drop order, a list file dropped alone is opened, and only local file URLs are taken, with their
 * names' bytes kept. dropOnList sends the drag-enter and drop events the view would receive. The
 * tests then poll with qWaitFor, since the rows need not be present when the drop event returns.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/CMainFrame.h"
#include "app/OpenPaths.h"
#include "common/LocalPath.h"
#include "player/CZyrForm.h"
#include "listfile/ListFileFixture.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"
#include "resources/CommandTable.h"
#include "support/FrameHarness.h"
#include "support/ListRows.h"
#include "support/TempTree.h"

namespace {

QList<QUrl> urlsOf(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  return urls;
}

// Drags the URLs onto the play list and drops them there, as a file manager
// does; the window takes what the list does not. False when refused.
bool dropOnList(CMainFrame& frame, const QList<QUrl>& urls) {
  // Item views receive drag and drop events on their viewport, so the events are sent there.
  QWidget* target = frame.m_pListForm->m_wndList->viewport();
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // Qt delivers no drop after a refused drag-enter, so no drop is sent either.
  if (!enter.isAccepted()) return false;
  // QDropEvent takes a QPointF, where QDragEnterEvent takes a QPoint.
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

TEST(Drop, FilesAndFoldersAreAddedInTheOrderDroppedAndTheFirstRowPlays) {
  // The folder b expands to its ZYR file at the folder's place in the order. The upper-case
  // extension is accepted. notes.txt and the repeated c.zyr add no rows.
  TempTree files{"b/", "b/2.zyr", "c.zyr", "a.ZYR", "notes.txt"};
  FrameHarness harness;
  CMainFrame& frame = harness.frame();
  ASSERT_TRUE(dropOnList(frame, urlsOf({files.path("c.zyr"), files.path("b"), files.path("a.ZYR"),
                                        files.path("notes.txt"), files.path("c.zyr")})));
  const QStringList expected{files.path("c.zyr"), files.path("b/2.zyr"), files.path("a.ZYR")};
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowPaths(*frame.m_pListForm) == expected; }, 5000))
      << rowPaths(*frame.m_pListForm).join(' ').toStdString();
  // The first added row is selected and plays. It is named in the window title and in the player's
  // accessible description.
  EXPECT_EQ(frame.m_pListForm->GetFirstSelectedItem(), 0);
  EXPECT_EQ(frame.windowTitle(), files.path("c.zyr") + QString::fromUtf8(res::kTitleSuffix));
  EXPECT_EQ(frame.m_pPlayerView->accessibleDescription(), files.path("c.zyr"))
      << "what a screen reader says is playing";
  // Skipping the text file raises no warning.
  EXPECT_TRUE(harness.dialogs().warnings.isEmpty());
}

TEST(Drop, ListFileDroppedAloneIsOpenedAsFileOpenOpensIt) {
  TempTree files{"x.zyr"};
  const QString list = files.path("two.ORBL");
  ASSERT_TRUE(writeFile(list, bytesOf({rawRecord("a.ZYR", "/m/"), rawRecord("b.ZYR", "/m/")})));
  FrameHarness harness;
  CMainFrame& frame = harness.frame();

  // With a ZYR file beside it, the list file is one more path that adds nothing.
  ASSERT_TRUE(dropOnList(frame, urlsOf({list, files.path("x.zyr")})));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.m_pListForm->GetItemCount() == 1; }, 5000));
  // The list file was not opened, so no recent file was recorded.
  EXPECT_TRUE(frame.m_strRecentFiles[0].isEmpty());

  ASSERT_TRUE(dropOnList(frame, urlsOf({list})));
  // The list's entries follow the row that is already present.
  const QStringList expected{files.path("x.zyr"), "/m/a.ZYR", "/m/b.ZYR"};
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowPaths(*frame.m_pListForm) == expected; }, 5000));
  // Opening the list by a drop records it as the most recent file, as Open does.
  EXPECT_EQ(frame.m_strRecentFiles[0], list);

  // Gone before the drop is handled: Open's message, the recent files as they were.
  ASSERT_TRUE(dropOnList(frame, urlsOf({files.path("gone.orbl")})));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.dialogs().warnings.isEmpty(); }, 5000));
  // Exactly one warning is shown, and its text is the same message File Open uses.
  EXPECT_EQ(harness.dialogs().warnings, QStringList{QString::fromUtf8(res::kCannotOpenFile)});
  EXPECT_EQ(frame.m_strRecentFiles[0], list);
  EXPECT_TRUE(frame.m_strRecentFiles[1].isEmpty());
}

TEST(Drop, OnlyLocalFilesAreTakenWithEveryByteOfTheirNames) {
  FrameHarness harness;
  // A non-local URL and an empty URL list are both refused at drag-enter.
  EXPECT_FALSE(dropOnList(harness.frame(), {QUrl(QStringLiteral("http://host/a.zyr"))}));
  EXPECT_FALSE(dropOnList(harness.frame(), {}));

  // The first file URL percent-encodes a byte that is not valid UTF-8, and the second encodes
  // UTF-8. Converting the paths back to bytes must give each byte as encoded, and the http URL is
  // left out.
  const QList<QUrl> urls{QUrl(QStringLiteral("http://host/a.zyr")),
                         QUrl(QStringLiteral("file:///tmp/caf%E9%20x.zyr")),
                         QUrl(QStringLiteral("file:///tmp/%E6%99%82%E8%A8%88.zyr"))};
  QByteArrayList bytes;
  for (const QString& path : openpaths::localPathsOf(urls)) bytes.append(localpath::toBytes(path));
  EXPECT_EQ(bytes, (QByteArrayList{"/tmp/caf\xE9 x.zyr", "/tmp/\xE6\x99\x82\xE8\xA8\x88.zyr"}));
}
