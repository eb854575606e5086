#include "app/CMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/CFullScreenWnd.h"
#include "app/CViewerApp.h"
#include "app/KeyboardLocks.h"
#include "app/OpenPaths.h"
#include "app/RecentFiles.h"
#include "app/ScreenPlacement.h"
#include "app/SettingsFile.h"
#include "browser/CTreeForm.h"
#include "common/IUserDialogs.h"
#include "common/LocalPath.h"
#include "export/DibJpegEncoder.h"
#include "listfile/CPelmoraDoc.h"
#include "player/CColorBar.h"
#include "player/CSizeBar.h"
#include "player/CZyrForm.h"
#include "player/PlayerLayout.h"
#include "playlist/BackgroundFolderWalk.h"
#include "playlist/CListForm.h"
#include "resources/AppIcon.h"
#include "resources/CommandTable.h"

using namespace cmd;

namespace {

constexpr int kLeftColumnWidth = 250;
constexpr int kUpperPaneHeight = 200;
constexpr int kMinimumPaneSize = 10;
constexpr int kColorBarWidth = 210;
constexpr int kSizeBarWidth = 80;
constexpr int kLockPollMs = 300;
constexpr int kRecentFilesPosition = 9;
constexpr qint64 kBitmapHeaderBytes = 40;  // the capture block's bitmap header  // in the File menu, counted from 0

// Shown when a walk met ZYR files that no entry can hold.
constexpr const char* kLeftOutText = "%1 個のファイルは名前またはパスが長すぎるため追加できませんでした";

struct MenuItem {
  int id;  // 0: separator
  const char* text;
};

constexpr MenuItem kFileMenu[] = {
    {ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
    {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
    {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
    {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
    {0, nullptr},
    {ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
    {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
    {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
    {0, nullptr},
    {ID_RECENT_FILES, "最近使ったﾌｧｲﾙ"},
    {0, nullptr},
    {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
};
constexpr MenuItem kEditMenu[] = {
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
    {0, nullptr},
    {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
    {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
    {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
};
constexpr MenuItem kViewMenu[] = {
    {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
    {0, nullptr},
    {ID_VIEW_FULL_SCREEN, "全画面表示(&F)\tF11"},
    {0, nullptr},
    {ID_STEP_FORWARD, "1 コマ進む(&N)\t."},
    {ID_STEP_BACK, "1 コマ戻る(&B)\t,"},
    {ID_FIRST_FRAME, "最初のコマ(&H)\tHome"},
    {ID_LAST_FRAME, "最後のコマ(&E)\tEnd"},
};
constexpr MenuItem kHelpMenu[] = {
    {ID_APP_ABOUT, "Pelmora のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
};

// Toolbar 128: 0 is a separator; the colour and size slots hold bars.
constexpr int kToolBarItems[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_ADD_TO_LIST, ID_DELETE_FROM_LIST, 0,
    ID_FILE_NOT_LOOP, ID_FILE_LOOP, ID_LIST_LOOP, 0, ID_REWIND, ID_PLAY, ID_PAUSE, ID_PREV,
    ID_NEXT, 0, ID_SAVE_JPEG, 0, ID_COLOR, 0, ID_SIZE_DISPLAY,
};

struct ToolIcon {
  int id;
  const char* file;
};
constexpr ToolIcon kToolIcons[] = {
    {ID_FILE_NEW, "new"},          {ID_FILE_OPEN, "open"},
    {ID_FILE_SAVE, "save"},        {ID_ADD_TO_LIST, "add"},
    {ID_DELETE_FROM_LIST, "delete"}, {ID_FILE_NOT_LOOP, "file-not-loop"},
    {ID_FILE_LOOP, "file-loop"},   {ID_LIST_LOOP, "list-loop"},
    {ID_REWIND, "rewind"},         {ID_PLAY, "play"},
    {ID_PAUSE, "pause"},           {ID_PREV, "prev"},
    {ID_NEXT, "next"},             {ID_SAVE_JPEG, "save-jpeg"},
};

// Accelerators 128.
struct Accelerator {
  int id;
  QKeyCombination key;
};
const Accelerator kAccelerators[] = {
    {ID_EDIT_COPY, Qt::CTRL | Qt::Key_C},        {ID_FILE_NEW, Qt::CTRL | Qt::Key_N},
    {ID_FILE_OPEN, Qt::CTRL | Qt::Key_O},        {ID_FILE_PRINT, Qt::CTRL | Qt::Key_P},
    {ID_FILE_SAVE, Qt::CTRL | Qt::Key_S},        {ID_EDIT_PASTE, Qt::CTRL | Qt::Key_V},
    {ID_EDIT_UNDO, Qt::ALT | Qt::Key_Backspace}, {ID_DELETE_FROM_LIST, QKeyCombination(Qt::Key_Delete)},
    {ID_EDIT_CUT, Qt::SHIFT | Qt::Key_Delete},   {ID_NEXT_PANE, QKeyCombination(Qt::Key_F6)},
    {ID_PREV_PANE, Qt::SHIFT | Qt::Key_F6},      {ID_ADD_TO_LIST, QKeyCombination(Qt::Key_Insert)},
    {ID_EDIT_COPY, Qt::CTRL | Qt::Key_Insert},   {ID_EDIT_PASTE, Qt::SHIFT | Qt::Key_Insert},
    {ID_EDIT_CUT, Qt::CTRL | Qt::Key_X},         {ID_EDIT_UNDO, Qt::CTRL | Qt::Key_Z},
};

// Keys of the frame commands and full screen. Home and End act in the
// player pane only: in the folder tree and the play list they move the
// selection.
const Accelerator kFrameKeys[] = {
    {ID_STEP_FORWARD, QKeyCombination(Qt::Key_Period)}, {ID_STEP_BACK, QKeyCombination(Qt::Key_Comma)},
    {ID_FIRST_FRAME, QKeyCombination(Qt::Key_Home)},    {ID_LAST_FRAME, QKeyCombination(Qt::Key_End)},
    {ID_VIEW_FULL_SCREEN, QKeyCombination(Qt::Key_F11)},
};
constexpr int kPositionPollMs = 100;

// Commands that exist only on the toolbar or as keys: their action text is the tooltip.
constexpr int kActionOnlyCommands[] = {
    ID_PLAY, ID_PAUSE, ID_PREV, ID_REWIND, ID_NEXT, ID_ADD_TO_LIST, ID_DELETE_FROM_LIST,
    ID_SAVE_JPEG, ID_FILE_NOT_LOOP, ID_FILE_LOOP, ID_LIST_LOOP, ID_NEXT_PANE, ID_PREV_PANE,
};

}  // namespace

CMainFrame::CMainFrame(CPelmoraDoc* document, IUserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowIcon(res::appIcon());
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::commandAction(int id) const { return m_commands.value(id, nullptr); }

bool CMainFrame::Create() { return OnCreate() == 0; }

int CMainFrame::OnCreate() {
  CreateActions();
  BuildMenus();
  if (!OnCreateClient()) return -1;
  if (LoadSettings() == 0) {
    ApplyPlacement();
  } else {
    ApplyDefaultGeometry();
  }
  if (!CreateToolBar() || !CreateStatusBar()) return -1;
  CreatePositionPane();
  SetupPlayModeGroup();
  m_pColorBar = new CColorBar(m_wndToolBar);
  EmbedInToolBar(m_pColorBar, ID_COLOR, kColorBarWidth);
  m_pSizeBar = new CSizeBar(m_wndToolBar);
  EmbedInToolBar(m_pSizeBar, ID_SIZE_DISPLAY, kSizeBarWidth);
  ConnectPanes();
  BindCommands();
  BindFrameCommands();
  DisableUnboundCommands();
  ShowDocumentTitle();
  return 0;
}

bool CMainFrame::OnCreateClient() {
  m_wndSplitter = new QSplitter(Qt::Horizontal, this);
  m_wndSplitter->setObjectName(QStringLiteral("m_wndSplitter"));
  m_wndSubSplitter = new QSplitter(Qt::Vertical, m_wndSplitter);
  m_wndSubSplitter->setObjectName(QStringLiteral("m_wndSubSplitter"));
  m_pPlayerView = new CZyrForm(m_wndSplitter);
  // Without its player control the view has nothing to show: the window is not made.
  if (!m_pPlayerView->Create()) return false;
  m_wndSplitter->addWidget(m_wndSubSplitter);
  m_wndSplitter->addWidget(m_pPlayerView);
  m_pTreeForm = new CTreeForm(m_wndSubSplitter);
  m_pListForm = new CListForm(m_wndSubSplitter);
  m_wndSubSplitter->addWidget(m_pTreeForm);
  m_wndSubSplitter->addWidget(m_pListForm);
  m_document->AttachList(m_pListForm, this);

  for (QWidget* pane : {static_cast<QWidget*>(m_pTreeForm), static_cast<QWidget*>(m_pListForm),
                        static_cast<QWidget*>(m_pPlayerView)}) {
    pane->setMinimumSize(kMinimumPaneSize, kMinimumPaneSize);
  }
  m_wndSubSplitter->setMinimumWidth(kMinimumPaneSize);
  for (QSplitter* splitter : {m_wndSplitter, m_wndSubSplitter}) {
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
  }
  // The right pane and the lower pane take what the fixed left column and
  // upper pane leave.
  m_wndSplitter->setSizes({kLeftColumnWidth, QWIDGETSIZE_MAX});
  m_wndSubSplitter->setSizes({kUpperPaneHeight, QWIDGETSIZE_MAX});
  setCentralWidget(m_wndSplitter);
  m_bSplitterCreated = true;
  return true;
}

void CMainFrame::ConnectPanes() {
  connect(m_pTreeForm, &CTreeForm::addToListRequested, this, &CMainFrame::AddPathToList);
  connect(m_pListForm, &CListForm::playRequested, this, &CMainFrame::PlaySelected);
  // The view never keeps an entry its row has freed.
  connect(m_pListForm, &CListForm::entryRemoved, m_pPlayerView, &CZyrForm::OnEntryRemoved);
  connect(m_pPlayerView, &CZyrForm::playbackEnded, this, [this] { OnPlaybackEnd(0, 0); });
  connect(m_pPlayerView, &CZyrForm::playerSizeChanged, m_pSizeBar, &CSizeBar::ShowSize);
  connect(m_pColorBar, &CColorBar::colorChanged, m_pPlayerView, &CZyrForm::SetBackground);
  connect(m_document, &CPelmoraDoc::listFileOpened, this, &CMainFrame::PushRecentFile);
  connect(m_document, &CPelmoraDoc::walksMustStop, this, &CMainFrame::StopWalks);
  setAcceptDrops(true);
}

void CMainFrame::ApplyDefaultGeometry() {
  // A new window without stored placement: three quarters of the screen,
  // centred, as desktops size a fresh main window.
  const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!target) return;
  const QRect available = target->availableGeometry();
  const QSize size = available.size() * 3 / 4;
  setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
}

void CMainFrame::ShowDocumentTitle() {
  setWindowTitle(m_document->title() + QString::fromUtf8(res::kTitleSuffix));
}

void CMainFrame::CreateActions() {
  auto makeAction = [this](int id, const QString& text) {
    auto* action = new QAction(text, this);
    action->setData(id);
    const QString prompt = res::commandPrompt(id);
    action->setStatusTip(res::statusTextOf(prompt));
    action->setToolTip(res::toolTipOf(prompt));
    addAction(action);  // keys act in the whole window, whichever pane has the focus
    m_commands.insert(id, action);
  };
  auto addMenuActions = [&](const auto& items) {
    for (const MenuItem& item : items) {
      if (item.id != 0) makeAction(item.id, QString::fromUtf8(item.text));
    }
  };
  addMenuActions(kFileMenu);
  addMenuActions(kEditMenu);
  addMenuActions(kViewMenu);
  addMenuActions(kHelpMenu);
  for (int id : kActionOnlyCommands) makeAction(id, res::toolTipOf(res::commandPrompt(id)));

  for (const ToolIcon& icon : kToolIcons) {
    m_commands.value(icon.id)->setIcon(res::toolBarIcon(QLatin1StringView(icon.file)));
  }
  QHash<int, QList<QKeySequence>> keys;
  for (const Accelerator& accelerator : kAccelerators) keys[accelerator.id].append(accelerator.key);
  for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
    QAction* action = m_commands.value(it.key());
    action->setShortcuts(it.value());
    action->setShortcutContext(Qt::WindowShortcut);
  }
}

void CMainFrame::BuildMenus() {
  auto addMenu = [this](const char* title, const auto& items) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
    for (const MenuItem& item : items) {
      if (item.id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(m_commands.value(item.id));
      }
    }
    return menu;
  };
  m_fileMenu = addMenu("ﾌｧｲﾙ(&F)", kFileMenu);
  addMenu("編集(&E)", kEditMenu);
  addMenu("表示(&V)", kViewMenu);
  addMenu("ﾍﾙﾌﾟ(&H)", kHelpMenu);
  connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::OnInitMenu);
}

bool CMainFrame::CreateToolBar() {
  m_wndToolBar = new QToolBar(QString::fromUtf8("ﾂｰﾙ ﾊﾞｰ"), this);
  m_wndToolBar->setObjectName(QStringLiteral("m_wndToolBar"));
  m_wndToolBar->setIconSize(QSize(16, 15));
  m_wndToolBar->setMovable(true);
  m_wndToolBar->setFloatable(true);
  m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (int id : kToolBarItems) {
    if (id == 0) {
      m_wndToolBar->addSeparator();
    } else if (id == ID_COLOR || id == ID_SIZE_DISPLAY) {
      // Holds the place of a bar until EmbedInToolBar puts the bar there.
      m_wndToolBar->addAction(QString())->setData(id);
    } else {
      m_wndToolBar->addAction(m_commands.value(id));
    }
  }
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  return true;
}

bool CMainFrame::CreateStatusBar() {
  m_wndStatusBar = statusBar();
  m_wndStatusBar->setObjectName(QStringLiteral("m_wndStatusBar"));
  m_messagePane = new QLabel(QString::fromUtf8(res::kIdleText), m_wndStatusBar);
  m_messagePane->setObjectName(QStringLiteral("messagePane"));
  m_wndStatusBar->addWidget(m_messagePane, 1);
  const char* texts[] = {"ｶﾅ", "CAP", "NUM", "SCRL"};
  const int ids[] = {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  for (std::size_t i = 0; i < m_lockIndicators.size(); ++i) {
    auto* label = new QLabel(QString::fromUtf8(texts[i]), m_wndStatusBar);
    label->setProperty("commandId", ids[i]);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
    label->setEnabled(false);  // unknown until the first poll
    m_wndStatusBar->addPermanentWidget(label);
    m_lockIndicators[i] = label;
  }
  // Each poll asks the X server several questions in turn: the first waits
  // for the timer rather than hold up the window's first paint.
  auto* lockPoll = new QTimer(this);
  connect(lockPoll, &QTimer::timeout, this, &CMainFrame::UpdateLockIndicators);
  lockPoll->start(kLockPollMs);
  return true;
}

void CMainFrame::UpdateLockIndicators() {
  const KeyboardLocks locks = readKeyboardLocks();
  const bool on[] = {locks.kana, locks.caps, locks.num, locks.scroll};
  for (std::size_t i = 0; i < m_lockIndicators.size(); ++i) {
    m_lockIndicators[i]->setEnabled(locks.known && on[i]);
  }
}

void CMainFrame::SetupPlayModeGroup() {
  m_playModeGroup = new QActionGroup(this);
  m_playModeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  for (int id : {ID_FILE_NOT_LOOP, ID_FILE_LOOP, ID_LIST_LOOP}) {
    QAction* action = m_commands.value(id);
    action->setCheckable(true);
    m_playModeGroup->addAction(action);
  }
  OnUpdatePlayMode();
}

void CMainFrame::EmbedInToolBar(QWidget* bar, int commandId, int width) {
  // The slot is as tall as a toolbar button; the bar sits one pixel inside it
  // at the top and at the bottom.
  auto* slot = new QWidget(m_wndToolBar);
  slot->setObjectName(QStringLiteral("slot%1").arg(commandId));
  slot->setFixedWidth(width);
  auto* layout = new QHBoxLayout(slot);
  layout->setContentsMargins(0, 1, 0, 1);
  layout->setSpacing(0);
  bar->setParent(slot);
  layout->addWidget(bar);
  QAction* placeholder = nullptr;
  for (QAction* item : m_wndToolBar->actions()) {
    if (item->data().toInt() == commandId) placeholder = item;
  }
  QAction* action = m_wndToolBar->insertWidget(placeholder, slot);
  action->setData(commandId);
  m_wndToolBar->removeAction(placeholder);
  delete placeholder;
  bar->show();
}

void CMainFrame::bindCommand(int id, std::function<void()> handler) {
  QAction* action = m_commands.value(id);
  if (!action) return;
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  m_boundCommands.insert(id, true);
}

void CMainFrame::BindCommands() {
  bindCommand(ID_FILE_NEW, [this] { m_document->OnFileNew(); });
  bindCommand(ID_FILE_OPEN, [this] { m_document->OnFileOpen(); });
  bindCommand(ID_FILE_SAVE, [this] { m_document->OnFileSave(); });
  bindCommand(ID_FILE_SAVE_AS, [this] { m_document->OnFileSave(); });
  bindCommand(ID_PLAY, [this] { OnPlay(); });
  bindCommand(ID_PAUSE, [this] { OnPause(); });
  bindCommand(ID_REWIND, [this] { OnRewind(); });
  bindCommand(ID_PREV, [this] { OnPrev(); });
  bindCommand(ID_NEXT, [this] { OnNext(); });
  bindCommand(ID_ADD_TO_LIST, [this] { OnAddToList(); });
  bindCommand(ID_DELETE_FROM_LIST, [this] { OnDeleteFromList(); });
  bindCommand(ID_SAVE_JPEG, [this] { OnSaveJpeg(); });
  bindCommand(ID_FILE_NOT_LOOP, [this] { OnFileNotLoop(); });
  bindCommand(ID_FILE_LOOP, [this] { OnFileLoop(); });
  bindCommand(ID_LIST_LOOP, [this] { OnListLoop(); });
  bindCommand(ID_NEXT_PANE, [this] { OnNextPane(); });
  bindCommand(ID_PREV_PANE, [this] { OnPrevPane(); });
  bindCommand(ID_APP_EXIT, [this] { close(); });
  bindCommand(ID_APP_ABOUT, [this] { CViewerApp::OnAppAbout(this); });
  bindCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });

  QAction* toolBarToggle = m_commands.value(ID_VIEW_TOOLBAR);
  toolBarToggle->setCheckable(true);
  toolBarToggle->setChecked(true);
  connect(toolBarToggle, &QAction::toggled, m_wndToolBar, &QWidget::setVisible);
  connect(m_wndToolBar, &QToolBar::visibilityChanged, toolBarToggle, &QAction::setChecked);
  m_boundCommands.insert(ID_VIEW_TOOLBAR, true);
  QAction* statusBarToggle = m_commands.value(ID_VIEW_STATUS_BAR);
  statusBarToggle->setCheckable(true);
  statusBarToggle->setChecked(true);
  connect(statusBarToggle, &QAction::toggled, m_wndStatusBar, &QWidget::setVisible);
  m_boundCommands.insert(ID_VIEW_STATUS_BAR, true);
}

void CMainFrame::DisableUnboundCommands() {
  for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
    if (it.key() == ID_RECENT_FILES) continue;  // the placeholder has its own rule
    if (!m_boundCommands.contains(it.key())) it.value()->setEnabled(false);
  }
  // Greyed until a recent list file exists.
  m_commands.value(ID_RECENT_FILES)->setEnabled(false);
}

void CMainFrame::OnFilePrintSetup() {
  switch (CViewerApp::OnFilePrintSetup(this)) {
    case CViewerApp::PrintSetupResult::NoPrinter:
      m_dialogs->warning(this, QString::fromUtf8(res::kNoPrinter));
      break;
    case CViewerApp::PrintSetupResult::NoModule:
      m_dialogs->warning(this, QString::fromUtf8(res::kNoPrinting));
      break;
    case CViewerApp::PrintSetupResult::Shown:
      break;
  }
}

void CMainFrame::ShowStatusText(const QString& text) {
  m_messagePane->setText(text.isEmpty() ? QString::fromUtf8(res::kIdleText) : text);
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    if (m_messagePane) ShowStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  OnSize();
}

void CMainFrame::OnSize() {
  if (!m_bSplitterCreated) return;
  m_wndSplitter->refresh();
  m_wndSubSplitter->refresh();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  m_bClosing = true;  // a walk pumping events ends after this close
  m_document->StopReading();
  OnClose();
  event->accept();
}

void CMainFrame::OnClose() {
  m_wndPlacement.length = WindowPlacement::kLength;
  m_wndPlacement.flags = 0;
  m_wndPlacement.showCmd = isMinimized()   ? WindowPlacement::kShowMinimized
                           : isMaximized() ? WindowPlacement::kShowMaximized
                                           : WindowPlacement::kShowNormal;
  m_wndPlacement.ptMinPosition = {};
  m_wndPlacement.ptMaxPosition = {};
  const QRect normal = normalGeometry();
  m_wndPlacement.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                     normal.top() + normal.height()};
  SaveSettings();
}

SettingsValues CMainFrame::CurrentSettings() const {
  return {m_wndPlacement, m_strRecentFiles, m_nJpegQuality, m_strJpegPath};
}

int CMainFrame::LoadSettings() {
  SettingsValues values = CurrentSettings();
  if (!settings::read(settings::filePath(), values)) return -1;
  m_wndPlacement = values.placement;
  m_strRecentFiles = values.recentFiles;
  m_nJpegQuality = values.jpegQuality;
  m_strJpegPath = values.jpegPath;
  return 0;
}

void CMainFrame::SaveSettings() {
  // A file that cannot be written loses this run's settings; closing goes on.
  settings::write(settings::filePath(), CurrentSettings());
}

void CMainFrame::ApplyPlacement() {
  m_wndPlacement.length = WindowPlacement::kLength;
  const std::optional<QRect> normal = normalRectOf(m_wndPlacement);
  if (!normal) {
    ApplyDefaultGeometry();
    return;
  }
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  setGeometry(placeOnScreens(*normal, screens));
}

void CMainFrame::PushRecentFile(const QString& path) { pushRecentFile(m_strRecentFiles, path); }

void CMainFrame::OnInitMenu() {
  if (noRecentFiles(m_strRecentFiles)) return;
  auto* popup = new QMenu(QString::fromUtf8("最近使ったファイル"), m_fileMenu);
  for (int slot = 0; slot < RECENT_FILE_COUNT; ++slot) {
    const QString& path = m_strRecentFiles[static_cast<std::size_t>(slot)];
    if (path.isEmpty()) continue;
    QAction* item = popup->addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(ID_RECENT_FILE_FIRST + slot);
    connect(item, &QAction::triggered, this, [this, slot] { OnRecentFile(ID_RECENT_FILE_FIRST + slot); });
  }
  QAction* placeholder = m_fileMenu->actions().at(kRecentFilesPosition);
  QMenu* previousPopup = placeholder->menu();
  m_fileMenu->insertMenu(placeholder, popup)->setData(ID_RECENT_FILES);
  m_fileMenu->removeAction(placeholder);
  if (previousPopup) previousPopup->deleteLater();
}

void CMainFrame::OnRecentFile(int nID) {
  const int slot = nID - ID_RECENT_FILE_FIRST;
  if (slot < 0 || slot >= RECENT_FILE_COUNT) return;
  // A copy: the reading pumps events, and the slots may change meanwhile.
  const QString path = m_strRecentFiles[static_cast<std::size_t>(slot)];
  if (path.isEmpty()) return;
  if (!m_document->ReadListFile(path)) {
    m_dialogs->warning(this, QString::fromUtf8(res::kCannotOpenFile));
    return;
  }
  PushRecentFile(path);
}

void CMainFrame::OnNextPane() { FocusPane(1); }

void CMainFrame::OnPrevPane() { FocusPane(-1); }

void CMainFrame::FocusPane(int step) {
  const QList<QWidget*> panes{m_pTreeForm, m_pListForm, m_pPlayerView};
  qsizetype current = -1;
  for (qsizetype i = 0; i < panes.size(); ++i) {
    if (panes[i]->isAncestorOf(QApplication::focusWidget()) || panes[i] == QApplication::focusWidget()) {
      current = i;
    }
  }
  const qsizetype next = (current + step + panes.size()) % panes.size();
  QWidget* target = panes[next]->focusProxy() ? panes[next]->focusProxy() : panes[next];
  target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnUpdatePlayMode() {
  m_commands.value(ID_FILE_NOT_LOOP)->setChecked(m_nPlayMode == FileNotLoop);
  m_commands.value(ID_FILE_LOOP)->setChecked(m_nPlayMode == FileLoop);
  m_commands.value(ID_LIST_LOOP)->setChecked(m_nPlayMode != FileNotLoop && m_nPlayMode != FileLoop);
}

void CMainFrame::PlaySelected() {
  const int row = m_pListForm->GetFirstSelectedItem();
  if (row < 0) return;
  PlayListEntry* entry = m_pListForm->GetEntry(row);
  // Opening may let events through, and the row may go meanwhile: colour and
  // title come from a copy taken now.
  const PlayListEntry opened = *entry;
  m_pPlayerView->LoadEntry(entry, m_nPlayMode == FileLoop);
  m_pColorBar->SetColor(opened.red, opened.green, opened.blue, true);
  setWindowTitle(DecodeEntryText(EntryFolder(opened), PlayListEntry::kFolderSize) +
                 DecodeEntryText(EntryName(opened), PlayListEntry::kNameSize) +
                 QString::fromUtf8(res::kTitleSuffix));
}

void CMainFrame::AddPathToList(QString path) {
  emit addPathRequested(path);
  // The pump in AddEntry may run anything, the closing of this window too:
  // the walk ends as soon as the window closes or the list is gone.
  QPointer<CMainFrame> self(this);
  QPointer<CListForm> list(m_pListForm);
  const int stops = m_nWalkStops;
  auto goOn = [&self, &list, stops] {
    return self && list && !self->m_bClosing && self->m_nWalkStops == stops;
  };
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  BackgroundFolderWalk walk({face.red(), face.green(), face.blue()});
  auto add = [&](const PlayListEntry& entry) {
    if (!goOn()) return false;
    list->AddEntry(&entry);
    return goOn();
  };
  // Folders without ZYR files add no rows, so no pump runs in AddEntry:
  // the window is kept going while the walk looks for files.
  auto waiting = [&] {
    QCoreApplication::processEvents();
    return goOn();
  };
  const WalkOutcome outcome = walk.Run(localpath::toBytes(path).toStdString(), add, waiting);
  if (outcome.leftOut > 0 && goOn()) {
    m_messagePane->setText(QString::fromUtf8(kLeftOutText).arg(outcome.leftOut));
  }
}

void CMainFrame::AddPathsToList(const QStringList& paths) {
  QPointer<CMainFrame> self(this);
  const int stops = m_nWalkStops;
  for (const QString& path : paths) {
    if (!self || self->m_bClosing || self->m_nWalkStops != stops) return;
    AddPathToList(path);
  }
}

void CMainFrame::OnDropFiles(const QStringList& paths) {
  if (openpaths::opensAsListFile(paths)) {
    m_document->OpenListFile(paths.front());
  } else {
    AddPathsToList(paths);
  }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!openpaths::localPathsOf(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void CMainFrame::dropEvent(QDropEvent* event) {
  const QStringList paths = openpaths::localPathsOf(event->mimeData()->urls());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // After the drop has ended: the file manager is not kept waiting while a
  // walk or a question runs.
  QTimer::singleShot(0, this, [this, paths] { OnDropFiles(paths); });
}

void CMainFrame::OnAddToList() { AddPathToList(m_pTreeForm->m_strSelectedPath); }

void CMainFrame::OnDeleteFromList() { m_pListForm->DeleteEntry(-1); }

void CMainFrame::OnPlay() { m_pPlayerView->m_player.Play(); }

void CMainFrame::OnPause() { m_pPlayerView->m_player.Pause(); }

void CMainFrame::OnRewind() { m_pPlayerView->m_player.Rewind(); }

void CMainFrame::OnNext() {
  const int count = m_pListForm->GetItemCount();
  const int selected = m_pListForm->GetFirstSelectedItem();
  if (selected < 0) return;
  const int next = selected + 1 < count ? selected + 1 : 0;
  m_pListForm->SetItemSelected(selected, false);
  m_pListForm->SetItemSelected(next, true);
  PlaySelected();
}

void CMainFrame::OnPrev() {
  const int selected = m_pListForm->GetFirstSelectedItem();
  if (selected <= 0) return;  // Prev does not wrap
  m_pListForm->SetItemSelected(selected, false);
  m_pListForm->SetItemSelected(selected - 1, true);
  PlaySelected();
}

void CMainFrame::ChangePlayMode(PlayMode mode) {
  if (m_nPlayMode == mode) return;
  m_nPlayMode = mode;
  m_pPlayerView->m_player.SetLoop(mode == FileLoop ? 1 : 0);
  OnUpdatePlayMode();
}

void CMainFrame::OnFileNotLoop() { ChangePlayMode(FileNotLoop); }

void CMainFrame::OnFileLoop() { ChangePlayMode(FileLoop); }

void CMainFrame::OnListLoop() { ChangePlayMode(ListLoop); }

long CMainFrame::OnPlaybackEnd(quintptr, qintptr) {
  if (m_nPlayMode == FileNotLoop || m_nPlayMode == FileLoop) return 0;
  // A list where no row loads is gone through once, not for ever.
  if (m_pPlayerView->m_nFailedLoadsInARow >= m_pListForm->GetItemCount()) return 0;
  OnNext();
  return 0;
}

void CMainFrame::OnSaveJpeg() {
  std::string errorText;
  CZYRCtl& player = m_pPlayerView->m_player;
  const int width = player.GetWidth();
  const int height = player.GetHeight();
  // The frame is captured before the dialog opens: what is saved is what was
  // shown when the command came, though playing goes on meanwhile.
  const qint64 size = qint64{width} * height * 4 + kBitmapHeaderBytes;
  if (size < kBitmapHeaderBytes || size > std::numeric_limits<qint32>::max()) return;
  std::unique_ptr<qint32[]> block(new (std::nothrow) qint32[static_cast<std::size_t>(size + 3) / 4]());
  if (!block) return;
  if ((player.GetState() & 0xFFFF) == 0) return;  // nothing loaded: nothing to save
  qint32 blockSize = static_cast<qint32>(size);
  player.CaptureFrame(&blockSize, block.get());
  // Until the dialog closes the position pane shows the frame captured.
  UpdatePositionPane();
  m_bPositionHeld = true;
  const auto release = qScopeGuard([this] { m_bPositionHeld = false; });

  FileDialogRequest request;
  request.filter = QString::fromUtf8("JPEGファイル (*.jpg)");
  request.defaultSuffix = QStringLiteral("jpg");
  request.initialPath = m_strJpegPath;
  request.pathMustExist = true;
  int quality = m_nJpegQuality;
  const QString path = m_dialogs->jpegFileName(this, request, quality);
  if (path.isEmpty()) return;
  // Kept whatever the writing gives.
  m_nJpegQuality = quality;
  m_strJpegPath = path;
  SaveDibAsJpeg(reinterpret_cast<const unsigned char*>(block.get()), static_cast<std::size_t>(size),
                m_nJpegQuality, localpath::toBytes(m_strJpegPath).toStdString(), &errorText);
}

void CMainFrame::CreatePositionPane() {
  m_positionPane = new QLabel(m_wndStatusBar);
  m_positionPane->setObjectName(QStringLiteral("positionPane"));
  m_positionPane->setAccessibleName(QString::fromUtf8("再生位置"));
  m_positionPane->setFrameShape(QFrame::Panel);
  m_positionPane->setFrameShadow(QFrame::Sunken);
  m_positionPane->setAlignment(Qt::AlignCenter);
  // As wide as long animations need, so the pane does not jump as it counts.
  m_positionPane->setMinimumWidth(
      m_positionPane->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000  0000.00 s")) + 8);
  m_wndStatusBar->insertPermanentWidget(1, m_positionPane);  // after the message pane
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, &CMainFrame::UpdatePositionPane);
  poll->start(kPositionPollMs);
}

void CMainFrame::UpdatePositionPane() {
  // Hidden, it costs nothing: it is brought up to date when shown again.
  if (m_bPositionHeld || !m_positionPane->isVisible()) return;
  CZYRCtl& player = m_pPlayerView->m_player;
  const QString text = FramePositionText(player.GetCurrentFrame(), player.GetFrameCount(), player.GetFrameTime());
  if (text != m_positionPane->text()) m_positionPane->setText(text);
}

void CMainFrame::BindFrameCommands() {
  bindCommand(ID_STEP_FORWARD, [this] { OnStepForward(); });
  bindCommand(ID_STEP_BACK, [this] { OnStepBack(); });
  bindCommand(ID_FIRST_FRAME, [this] { OnFirstFrame(); });
  bindCommand(ID_LAST_FRAME, [this] { OnLastFrame(); });
  bindCommand(ID_VIEW_FULL_SCREEN, [this] { OnFullScreen(); });
  for (const Accelerator& key : kFrameKeys) m_commands.value(key.id)->setShortcut(key.key);
  for (int id : {ID_FIRST_FRAME, ID_LAST_FRAME}) {
    QAction* action = m_commands.value(id);
    removeAction(action);
    m_pPlayerView->addAction(action);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
}

void CMainFrame::OnStepForward() {
  m_pPlayerView->m_player.StepFrame(1);
  UpdatePositionPane();
}

void CMainFrame::OnStepBack() {
  m_pPlayerView->m_player.StepFrame(-1);
  UpdatePositionPane();
}

void CMainFrame::OnFirstFrame() {
  m_pPlayerView->m_player.SeekToFrame(0);
  UpdatePositionPane();
}

void CMainFrame::OnLastFrame() {
  CZYRCtl& player = m_pPlayerView->m_player;
  player.SeekToFrame(player.GetFrameCount() - 1);
  UpdatePositionPane();
}

void CMainFrame::OnFullScreen() {
  if (m_pFullScreen) {
    LeaveFullScreen();
    return;
  }
  m_focusBeforeFullScreen = QApplication::focusWidget();
  m_pPlayerView->SetFullScreen(true);
  m_pFullScreen = new CFullScreenWnd(m_pPlayerView, screen(), this);
  // The window-wide keys work there too; Home and End go with the pane.
  for (int id : {ID_VIEW_FULL_SCREEN, ID_STEP_FORWARD, ID_STEP_BACK}) m_pFullScreen->addAction(m_commands.value(id));
  connect(m_pFullScreen, &CFullScreenWnd::leaveRequested, this, &CMainFrame::LeaveFullScreen);
}

void CMainFrame::LeaveFullScreen() {
  if (!m_pFullScreen) return;
  // Called from the window's own key or close handling: it goes later.
  CFullScreenWnd* window = std::exchange(m_pFullScreen, nullptr);
  window->GiveBack();
  window->deleteLater();
  m_pPlayerView->SetFullScreen(false);
  activateWindow();
  if (m_focusBeforeFullScreen) m_focusBeforeFullScreen->setFocus(Qt::OtherFocusReason);
}
