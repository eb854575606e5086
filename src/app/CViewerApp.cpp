#include "app/CViewerApp.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTimer>
#include <algorithm>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQtUserDialogs.h"
#include "app/CViewerStyle.h"
#include "app/PageSetup.h"
#include "app/StartPath.h"
#include "common/LocalPath.h"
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
  for (int i = 1; i < argc; ++i) m_commandLinePaths.append(localpath::fromBytes(argv[i]));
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
  QList<StartPath> starts;
  for (const QString& argument : m_commandLinePaths) starts.append(examineStartPath(argument));
  auto unreadable = [](const StartPath& start) { return start.kind == StartPath::Kind::Unreadable; };
  const bool someUnreadable = std::any_of(starts.cbegin(), starts.cend(), unreadable);
  if (someUnreadable && std::all_of(starts.cbegin(), starts.cend(), unreadable)) {
    // Before the window is shown: Pelmora ends without one.
    m_dialogs->warning(nullptr, unreadableMessage(starts));
    return false;
  }
  if (starts.size() == 1 && (starts.front().kind == StartPath::Kind::ListFile ||
                             starts.front().kind == StartPath::Kind::OtherFile)) {
    m_document->setTitle(
        localpath::displayText(localpath::lastComponent(localpath::toBytes(starts.front().path))));
    m_frame->ShowDocumentTitle();
  }
  // Shown first: a long list or walk then fills a visible window.
  ShowMainFrame();
  // The others are still opened.
  if (someUnreadable) m_dialogs->warning(m_frame.get(), unreadableMessage(starts));
  if (!OpenStartPaths(starts)) return false;
  QuitIfClosedMeanwhile();
  return true;
}

bool CViewerApp::CreateMainFrame() {
  m_frame.reset();
  if (!m_dialogs) m_dialogs = std::make_unique<CQtUserDialogs>();
  m_document = std::make_unique<CPelmoraDoc>(*m_dialogs);
  m_frame = std::make_unique<CMainFrame>(m_document.get(), m_dialogs.get());
  return m_frame->Create();
}

void CViewerApp::ShowMainFrame() {
  m_frame->show();
  m_frame->repaint();
}

bool CViewerApp::OpenStartPaths(const QList<StartPath>& starts) {
  if (starts.size() == 1 && starts.front().kind == StartPath::Kind::ListFile) {
    // Read into the play list; the recent files stay as they are.
    const QString& path = starts.front().path;
    if (m_document->ReadListFile(path)) return true;
    m_dialogs->warning(m_frame.get(), unreadableMessage({{StartPath::Kind::Unreadable, path}}));
    return false;
  }
  // Several paths: each ZYR file and folder in turn; other files add nothing.
  QStringList walks;
  for (const StartPath& start : starts) {
    if (start.kind == StartPath::Kind::Walk) walks.append(start.path);
  }
  m_frame->AddPathsToList(walks);
  return true;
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
