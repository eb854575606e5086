#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "ListFileFixture.h"
#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "listfile/CPelmoraDoc.h"
#include "playlist/CListForm.h"
#include "resources/CommandTable.h"
#include "support/ScriptedDialogs.h"
#include "support/ListRows.h"
#include "support/TempConfig.h"

namespace {

QStringList paths(const CListForm& list) {
  QStringList result = rowPaths(list);
  result.sort();
  return result;
}

// Runs the start-up with `argument` as the command line's path, from `folder`.
class StartUp {
 public:
  StartUp(const QString& argument, const QString& folder)
      : m_app(*static_cast<CViewerApp*>(QCoreApplication::instance())),
        m_previousFolder(QDir::currentPath()) {
    QDir::setCurrent(folder);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs = dialogs.get();
    m_app.setUserDialogs(std::move(dialogs));
    m_app.setCommandLinePath(argument);
    m_started = m_app.InitInstance();
  }
  ~StartUp() {
    m_app.ExitInstance();
    m_app.setCommandLinePath(QString());
    QDir::setCurrent(m_previousFolder);
  }

  bool started() const { return m_started; }
  CMainFrame& frame() const { return *m_app.mainFrame(); }
  const ScriptedDialogs& dialogs() const { return *m_dialogs; }

 private:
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
  struct Case {
    QString argument;  // relative ones are taken from the temporary folder
    bool started;
    QStringList rows;
    QString title;
  };
  const Case cases[] = {
      {QString(), true, {}, untitled},
      {"LIST.ORBL", true, {"/m/a.ZYR", "/m/b.ZYR"}, "LIST.ORBL"},
      {"anime", true, {root + "/anime/sub/y.zyr", root + "/anime/x.ZYR"}, untitled},
      {root + "/anime/x.ZYR", true, {root + "/anime/x.ZYR"}, untitled},
      {"./anime/notes.txt", true, {}, "notes.txt"},
      {"/no/such/path", false, {}, untitled},
  };
  for (const Case& c : cases) {
    StartUp start(c.argument, root);
    EXPECT_EQ(start.started(), c.started) << c.argument.toStdString();
    EXPECT_EQ(start.frame().isVisible(), c.started) << c.argument.toStdString();
    EXPECT_EQ(start.dialogs().warnings,
              c.started ? QStringList() : QStringList{QString::fromUtf8(res::kCannotOpenFile)})
        << c.argument.toStdString();
    EXPECT_EQ(paths(*start.frame().m_pListForm), c.rows) << c.argument.toStdString();
    EXPECT_EQ(start.frame().document()->title(), c.title) << c.argument.toStdString();
    EXPECT_TRUE(start.frame().m_strRecentFiles[0].isEmpty()) << c.argument.toStdString();
  }
}

TEST(StartUp, WindowClosedDuringTheStartUpWalkEndsTheRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(writeFile(dir.filePath("x.ZYR"), {}));
  auto& app = *static_cast<CViewerApp*>(QCoreApplication::instance());
  // Runs at the walk's first pump, before the event loop exists.
  QTimer::singleShot(0, &app, [&app] { app.mainFrame()->close(); });
  StartUp start(dir.path(), dir.path());
  ASSERT_TRUE(start.started());
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0) << "the event loop ends at once, not hanging";
}
