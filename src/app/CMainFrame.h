#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

#include "app/CommandIds.h"
#include "app/PlayMode.h"
#include "app/WindowPlacement.h"

struct SettingsValues;

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class CColorBar;
class CFullScreenWnd;
class CListForm;
class CPelmoraDoc;
class CSizeBar;
class CTreeForm;
class CZyrForm;
class IUserDialogs;

// The single main window: menu bar, toolbar with the colour and size bars,
// status bar, and the three panes in two splitters. It creates the panes and
// bars and connects what they report to its handlers, and it holds the
// shared settings. Files and folders dropped on it go to the play list.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(CPelmoraDoc* document, IUserDialogs* dialogs, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Builds the window in the classic order: panes, settings and placement,
  // toolbar, status bar, play-mode group, embedded bars. False on failure.
  bool Create();

  QAction* commandAction(int id) const;
  IUserDialogs* dialogs() const { return m_dialogs; }
  CPelmoraDoc* document() const { return m_document; }
  QLabel* messagePane() const { return m_messagePane; }
  QLabel* positionPane() const { return m_positionPane; }
  bool IsFullScreen() const { return m_pFullScreen != nullptr; }

  // Sets the title to the document's title followed by " - Pelmora".
  void ShowDocumentTitle();

  // Play-list operations other panes call.
  void PlaySelected();
  void AddPathToList(QString path);
  // Each path in turn, as AddPathToList; ends with the first walk stopped.
  void AddPathsToList(const QStringList& paths);
  // Paths dropped on the window: a list file alone is opened as File > Open
  // opens it; otherwise each path is added as the Add command adds it.
  void OnDropFiles(const QStringList& paths);
  // Ends every walk in progress (New and Open do; so does closing the window).
  void StopWalks() { ++m_nWalkStops; }

  // Settings file and recent list files.
  int LoadSettings();
  void SaveSettings();
  void PushRecentFile(const QString& path);

  // Command handlers.
  void OnPlay();
  void OnPause();
  void OnRewind();
  void OnPrev();
  void OnNext();
  void OnAddToList();
  void OnDeleteFromList();
  void OnSaveJpeg();
  void OnFilePrintSetup();
  void OnFileNotLoop();
  void OnFileLoop();
  void OnListLoop();
  void OnUpdatePlayMode();
  void OnRecentFile(int nID);
  long OnPlaybackEnd(quintptr wParam, qintptr lParam);
  void OnInitMenu();
  void OnNextPane();
  void OnPrevPane();
  void OnStepForward();
  void OnStepBack();
  void OnFirstFrame();
  void OnLastFrame();
  // Shows the player pane alone on the whole screen, or back in the window.
  void OnFullScreen();
  void LeaveFullScreen();
  // Shows the frame, frame count and time of the player in the status bar.
  void UpdatePositionPane();

  // Members other parts of the program read and write directly.
  CZyrForm* m_pPlayerView = nullptr;
  CListForm* m_pListForm = nullptr;
  CTreeForm* m_pTreeForm = nullptr;
  CColorBar* m_pColorBar = nullptr;
  std::array<QString, cmd::RECENT_FILE_COUNT> m_strRecentFiles;
  CSizeBar* m_pSizeBar = nullptr;
  int m_nJpegQuality = 50;
  QString m_strJpegPath;
  QSplitter* m_wndSplitter = nullptr;
  QSplitter* m_wndSubSplitter = nullptr;
  WindowPlacement m_wndPlacement;
  QStatusBar* m_wndStatusBar = nullptr;
  QToolBar* m_wndToolBar = nullptr;
  bool m_bSplitterCreated = false;
  int m_nPlayMode = ListLoop;
  // Set once the window is closing; long work that pumps events stops then.
  bool m_bClosing = false;
  // Counts the calls of StopWalks; a walk goes on while it holds the count
  // it had when the walk began.
  int m_nWalkStops = 0;

 signals:
  // A path handed to AddPathToList, before it is added; lets an observer see
  // what the panes ask the play list to take.
  void addPathRequested(const QString& path);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int OnCreate();
  bool OnCreateClient();
  void OnSize();
  void OnClose();
  void ApplyPlacement();
  void ApplyDefaultGeometry();
  void ConnectPanes();
  SettingsValues CurrentSettings() const;

  void CreateActions();
  void BuildMenus();
  bool CreateToolBar();
  bool CreateStatusBar();
  void SetupPlayModeGroup();
  void EmbedInToolBar(QWidget* bar, int commandId, int width);
  void BindCommands();
  void bindCommand(int id, std::function<void()> handler);
  void DisableUnboundCommands();
  void ShowStatusText(const QString& text);
  void UpdateLockIndicators();
  void FocusPane(int step);
  // Moves to a play mode unless it is the current one, and sets the
  // player's looping on the way.
  void ChangePlayMode(PlayMode mode);

  CPelmoraDoc* m_document;
  IUserDialogs* m_dialogs;
  QHash<int, QAction*> m_commands;
  QHash<int, bool> m_boundCommands;
  QActionGroup* m_playModeGroup = nullptr;
  QMenu* m_fileMenu = nullptr;
  QLabel* m_messagePane = nullptr;
  std::array<QLabel*, 4> m_lockIndicators{};

  void CreatePositionPane();
  void BindFrameCommands();
  QLabel* m_positionPane = nullptr;
  bool m_bPositionHeld = false;  // while the JPEG dialog is open: the frame captured
  CFullScreenWnd* m_pFullScreen = nullptr;
  QPointer<QWidget> m_focusBeforeFullScreen;
};
