#include "app/CViewerApp.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTimer>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQtUserDialogs.h"
#include "app/CViewerStyle.h"
#include "app/FirstPaintProbe.h"
#include "app/PageSetup.h"
#include "app/StartPath.h"
#include "app/UiMapProbe.h"
#include "browser/LocalPath.h"
#include "listfile/CPelmoraDoc.h"
#include "resources/CommandTable.h"
#include "zyr/control/ModuleLoader.h"
#include "zyr/control/PlayerControl.h"

CViewerApp::CViewerApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(res::kAppTitle));
  setApplicationVersion(QStringLiteral(PELMORA_VERSION));
  setDesktopFileName(QStringLiteral("pelmora"));
  setStyle(new CViewerStyle);  // the application owns it
  // One family: fontconfig's own substitution stands in when it is missing,
  // and characters it lacks still find a fallback font when first drawn.
  // Naming further families made Qt sort every installed font at start-up.
  setFont(QFont(QStringLiteral("IPAPGothic"), 9));
  LoadJapaneseQtTexts();
  // Qt has taken its own options out of argv by now; a path's bytes are kept
  // whatever their encoding.
  if (argc > 1) m_commandLinePath = localpath::fromBytes(argv[1]);
}

void CViewerApp::LoadJapaneseQtTexts() {
  // Pelmora speaks Japanese whatever the locale: Qt's own dialogs and buttons
  // too. Without the translations installed they stay in English.
  auto* translator = new QTranslator(this);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  }
}

CViewerApp::~CViewerApp() { ExitInstance(); }

void CViewerApp::ExitInstance() {
  m_frame.reset();
  m_document.reset();
  m_dialogs.reset();
}

void CViewerApp::setUserDialogs(std::unique_ptr<IUserDialogs> dialogs) {
  m_dialogs = std::move(dialogs);
}

bool CViewerApp::InitInstance() {
  // The player view creates its control by class identifier.
  zyr::PlayerControl::registerClass();
  if (!CreateMainFrame()) return false;
  const StartPath start = examineStartPath(m_commandLinePath);
  if (start.kind == StartPath::Kind::Unreadable) {
    // Before the window is shown: Pelmora ends without one.
    m_dialogs->warning(nullptr, QString::fromUtf8(res::kCannotOpenFile));
    return false;
  }
  if (start.kind == StartPath::Kind::ListFile || start.kind == StartPath::Kind::OtherFile) {
    m_document->setTitle(
        localpath::displayText(localpath::lastComponent(localpath::toBytes(start.path))));
    m_frame->ShowDocumentTitle();
  }
  // Shown first: a long list or walk then fills a visible window.
  ShowMainFrame();
  if (!OpenStartPath(start)) return false;
  QuitIfClosedMeanwhile();
  return true;
}

bool CViewerApp::CreateMainFrame() {
  m_frame.reset();
  if (!m_dialogs) m_dialogs = std::make_unique<CQtUserDialogs>();
  m_document = std::make_unique<CPelmoraDoc>();
  m_frame = std::make_unique<CMainFrame>(m_document.get(), m_dialogs.get());
  if (!m_frame->Create()) return false;
  CMainFrame::setMainWindow(m_frame.get());
  return true;
}

void CViewerApp::ShowMainFrame() {
  FirstPaintProbe::installIfRequested(m_frame.get());
  UiMapProbe::installIfRequested(m_frame.get());
  m_frame->show();
  m_frame->repaint();
}

bool CViewerApp::OpenStartPath(const StartPath& start) {
  switch (start.kind) {
    case StartPath::Kind::ListFile:
      // Read into the play list; the recent files stay as they are.
      if (m_document->ReadListFile(start.path)) return true;
      m_dialogs->warning(m_frame.get(), QString::fromUtf8(res::kCannotOpenFile));
      return false;
    case StartPath::Kind::Walk:
      m_frame->AddPathToList(start.path);
      return true;
    default:
      return true;
  }
}

void CViewerApp::QuitIfClosedMeanwhile() {
  // The reading or walk lets events through, the closing of the window too;
  // the event loop, not yet running then, ends as soon as it starts.
  if (m_frame->m_bClosing) QTimer::singleShot(0, this, &QCoreApplication::quit);
}

void CViewerApp::OnAppAbout(QWidget* parent) {
  CAboutDlg about(parent);
  about.exec();
}

CViewerApp::PrintSetupResult CViewerApp::OnFilePrintSetup(QWidget* parent) {
  static QString loadError;
  static const auto pageSetup = reinterpret_cast<PageSetupFunction>(
      zyr::loadModuleFunction(kPrintModuleFile, kPageSetupFunction, loadError));
  if (!pageSetup) {
    qWarning("printer set-up: %s", qPrintable(loadError));  // the message box says no more
    return PrintSetupResult::NoModule;
  }
  return pageSetup(parent) ? PrintSetupResult::Shown : PrintSetupResult::NoPrinter;
}
