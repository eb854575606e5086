#include "app/CViewerApp.h"

#include <QFont>
#include <QPageSetupDialog>
#include <QPrinter>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQtUserDialogs.h"
#include "app/FirstPaintProbe.h"
#include "listfile/CPelmoraDoc.h"
#include "resources/CommandTable.h"
#include "zyr/control/PlayerControl.h"

CViewerApp::CViewerApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(res::kAppTitle));
  setApplicationVersion(QStringLiteral(PELMORA_VERSION));
  setDesktopFileName(QStringLiteral("pelmora"));
  QFont uiFont(QStringLiteral("IPAPGothic"), 9);
  uiFont.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("sans-serif")});
  setFont(uiFont);
}

CViewerApp::~CViewerApp() {
  // The window goes before the document and the dialogs it refers to.
  m_frame.reset();
}

bool CViewerApp::InitInstance() {
  // The player view creates its control by class identifier.
  zyr::PlayerControl::registerClass();
  m_document = std::make_unique<CPelmoraDoc>();
  m_dialogs = std::make_unique<CQtUserDialogs>();
  m_frame = std::make_unique<CMainFrame>(m_document.get(), m_dialogs.get());
  if (!m_frame->Create()) return false;
  CMainFrame::setMainWindow(m_frame.get());
  FirstPaintProbe::installIfRequested(m_frame.get());
  m_frame->show();
  return true;
}

void CViewerApp::OnAppAbout(QWidget* parent) {
  CAboutDlg about(parent);
  about.exec();
}

void CViewerApp::OnFilePrintSetup(QWidget* parent) {
  QPrinter printer;
  QPageSetupDialog setup(&printer, parent);
  setup.exec();
}
