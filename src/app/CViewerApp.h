#pragma once

#include <QApplication>
#include <memory>

class CMainFrame;
class CPelmoraDoc;
class IUserDialogs;

// The application object: starts Pelmora and owns the About and printer
// set-up commands.
class CViewerApp : public QApplication {
  Q_OBJECT

 public:
  CViewerApp(int& argc, char** argv);
  ~CViewerApp() override;

  // Creates the document and the main window, handles the command line and
  // shows the window. False when start-up failed and the process should end.
  bool InitInstance();

  CMainFrame* mainFrame() const { return m_frame.get(); }

  static void OnAppAbout(QWidget* parent);
  static void OnFilePrintSetup(QWidget* parent);

 private:
  std::unique_ptr<CPelmoraDoc> m_document;
  std::unique_ptr<IUserDialogs> m_dialogs;
  std::unique_ptr<CMainFrame> m_frame;
};
