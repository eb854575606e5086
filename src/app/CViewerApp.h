#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class CMainFrame;
class CPelmoraDoc;
class IUserDialogs;
struct StartPath;

// The application object: starts Pelmora and owns the About and printer
// set-up commands.
class CViewerApp : public QApplication {
  Q_OBJECT

 public:
  CViewerApp(int& argc, char** argv);
  ~CViewerApp() override;

  // Creates the document and the main window, shows it and opens the paths
  // the command line names. False when start-up failed and the process
  // should end.
  bool InitInstance();
  // Ends the run: the window goes before the document and the dialogs it
  // refers to.
  void ExitInstance();

  // The paths of the command line (lossless text of their bytes), in order.
  QStringList commandLinePaths() const { return m_commandLinePaths; }
  void setCommandLinePaths(const QStringList& paths) { m_commandLinePaths = paths; }
  // The message boxes and file dialogs the window uses; the Qt ones unless
  // others are given before InitInstance.
  void setUserDialogs(std::unique_ptr<IUserDialogs> dialogs);

  CMainFrame* mainFrame() const { return m_frame.get(); }
  CPelmoraDoc* document() const { return m_document.get(); }

  static void OnAppAbout(QWidget* parent);
  enum class PrintSetupResult { Shown, NoPrinter, NoModule };
  static PrintSetupResult OnFilePrintSetup(QWidget* parent);

 private:
  void LoadJapaneseQtTexts();

  bool CreateMainFrame();
  void ShowMainFrame();
  bool OpenStartPaths(const QList<StartPath>& starts);
  void QuitIfClosedMeanwhile();

  QStringList m_commandLinePaths;
  std::unique_ptr<CPelmoraDoc> m_document;
  std::unique_ptr<IUserDialogs> m_dialogs;
  std::unique_ptr<CMainFrame> m_frame;
};
