/*
 * Runs CViewerApp's start-up, InitInstance and then ExitInstance, with scripted paths as the
 * command line. It checks which paths become rows, which path becomes the document, what is warned
 * and whether the run starts at all. The StartUp helper puts in scripted dialogs, a temporary
 * configuration and a working folder for one start-up, and undoes them in its destructor, so the
 * cases can run one after another in a loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "ListFileFixture.h"
#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "listfile/CPelmoraDoc.h"
#include "playlist/CListForm.h"
#include "resources/CommandTable.h"
#include "support/ListRows.h"
#include "support/ScriptedDialogs.h"
#include "support/TempConfig.h"

namespace {

// Sorted so comparisons do not depend on row order; in the folder case, sub/y.zyr sorts before
// x.ZYR because s comes before x.
QStringList paths(const CListForm& list) {
  QStringList result = rowPaths(list);
  result.sort();
  return result;
}

// Runs the start-up with `arguments` as the command line's paths, from `folder`.
class StartUp {
 public:
  // m_previousFolder is captured in the initialiser list, before setCurrent changes the folder.
  // The raw dialogs pointer is kept before ownership moves to the app.
  StartUp(const QStringList& arguments, const QString& folder)
      : m_app(*static_cast<CViewerApp*>(QCoreApplication::instance())),
        m_previousFolder(QDir::currentPath()) {
    QDir::setCurrent(folder);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app.setUserDialogs(std::move(dialogs));
    m_app.setCommandLinePaths(arguments);
    m_started = m_app.InitInstance();
  }
  // The destructor body runs before the members are destroyed, so the TempConfig member still
  // exists while ExitInstance runs.
  ~StartUp() {
    m_app.ExitInstance();
    m_app.setCommandLinePaths({});
    QDir::setCurrent(m_previousFolder);
  }

  bool started() const { return m_started; }
  CMainFrame& frame() const { return *m_app.mainFrame(); }
  const ScriptedDialogs& dialogs() const { return *m_dialogs; }

 private:
  // Declared first, so it is built before the constructor body starts the application.
  TempConfig m_config;
  CViewerApp& m_app;
  QString m_previousFolder;
  ScriptedDialogs* m_dialogs = nullptr;
  bool m_started = false;
};

}  // namespace

TEST(StartUp, CommandLinePathFillsThePlayListOrEndsPelmora) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir().mkpath(root + "/anime/sub");
  ASSERT_TRUE(writeFile(root + "/anime/x.ZYR", {}));
  ASSERT_TRUE(writeFile(root + "/anime/sub/y.zyr", {}));
  ASSERT_TRUE(writeFile(root + "/anime/notes.txt", "text"));
  ASSERT_TRUE(writeFile(root + "/LIST.ORBL",
                        bytesOf({rawRecord("a.ZYR", "/m/"), rawRecord("b.ZYR", "/m/")})));
  const QString untitled = QString::fromUtf8(res::kUntitled);
  const QString cannotOpen = QString::fromUtf8(res::kCannotOpenFile);
  const QString x = root + "/anime/x.ZYR";
  const QString y = root + "/anime/sub/y.zyr";
  struct Case {
    QStringList arguments;  // relative ones are taken from the temporary folder
    bool started;
    QStringList rows;
    QString title;
    QStringList warnings;
  };
  // A single list file is read and gives the window its title. A single path that is neither a
  // folder nor a ZYR file still becomes the document, here with no rows. A folder yields every
  // .zyr file beneath it, in either letter case. Missing paths are warned in one message, one per
  // line, and the run starts only when some path was usable.
  const Case cases[] = {
      {{}, true, {}, untitled, {}},
      {{"LIST.ORBL"}, true, {"/m/a.ZYR", "/m/b.ZYR"}, "LIST.ORBL", {}},
      {{"anime"}, true, {y, x}, untitled, {}},
      {{x}, true, {x}, untitled, {}},
      {{"./anime/notes.txt"}, true, {}, "notes.txt", {}},
      {{"/no/such/path"}, false, {}, untitled, {cannotOpen + "\n/no/such/path"}},
      // Several: each ZYR file and folder is added; a list file among them is not read.
      {{"anime/sub", x, "LIST.ORBL", "anime/notes.txt"}, true, {y, x}, untitled, {}},
      {{"/no/such/path", x}, true, {x}, untitled, {cannotOpen + "\n/no/such/path"}},
      {{"/no/a", "/no/b"}, false, {}, untitled, {cannotOpen + "\n/no/a\n/no/b"}},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.join(' ').toStdString();
    StartUp start(c.arguments, root);
    EXPECT_EQ(start.started(), c.started) << what;
    EXPECT_EQ(start.frame().isVisible(), c.started) << what;
    EXPECT_EQ(start.dialogs().warnings, c.warnings) << what;
    EXPECT_EQ(paths(*start.frame().m_pListForm), c.rows) << what;
    EXPECT_EQ(start.frame().document()->title(), c.title) << what;
    // Start-up never adds to the recent files.
    EXPECT_TRUE(start.frame().m_strRecentFiles[0].isEmpty()) << what;
  }
}

TEST(StartUp, SeveralPathsAreAddedInTheirOrderAndTheFirstRowPlays) {
  QTemporaryDir dir;
  for (const char* name : {"b/2.zyr", "c.zyr", "a.zyr"}) {
    QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
    ASSERT_TRUE(writeFile(dir.filePath(name), {}));
  }
  // c.zyr is named twice, and the folder b contributes its 2.zyr.
  StartUp start({"c.zyr", "b", "a.zyr", "c.zyr"}, dir.path());
  ASSERT_TRUE(start.started());
  const CListForm& list = *start.frame().m_pListForm;
  EXPECT_EQ(rowPaths(list), (QStringList{dir.filePath("c.zyr"), dir.filePath("b/2.zyr"),
                                         dir.filePath("a.zyr")}))
      << "in the order named, the repeated one once";
  // The first row is selected, and its path gives the window its title as the row being played.
  EXPECT_EQ(list.GetFirstSelectedItem(), 0);
  EXPECT_EQ(start.frame().windowTitle(), dir.filePath("c.zyr") + QString::fromUtf8(res::kTitleSuffix));
}

TEST(StartUp, WindowClosedDuringTheStartUpWalkEndsTheRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath("x.ZYR"), {}));
  auto& app = *static_cast<CViewerApp*>(QCoreApplication::instance());
  // Runs at the walk's first pump, before the event loop exists.
  QTimer::singleShot(0, &app, [&app] { app.mainFrame()->close(); });
  StartUp start({dir.path()}, dir.path());
  // Start-up still reports success even though the window is already closed.
  ASSERT_TRUE(start.started());
  QTimer guard;
  guard.setSingleShot(true);
  // If exec hangs, the guard ends it with 2 after five seconds, so the check fails instead of
  // blocking the suite.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0) << "the event loop ends at once, not hanging";
}
