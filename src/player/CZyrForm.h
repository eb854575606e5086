#pragma once

#include <QRgb>
#include <QUuid>
#include <QWidget>

#include "player/CZYRCtl.h"

struct PlayListEntry;

// The player view: hosts the ZYR player control, opens play-list entries in
// it, keeps it centred at 80 % of the pane in the animation's proportions,
// paints the rest in the background colour of the entry shown, and says
// when an animation has played to its end.
class CZyrForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDC_PLAYER = 1000;
  static constexpr int PLAYER_TIMER_MS = 1000;

  explicit CZyrForm(QWidget* parent = nullptr);

  // Creates the control by class identifier and starts the state timer.
  // False when the control cannot be created.
  bool Create(const QUuid& classId = CZYRCtl::playerClassId());

  // Opens the entry in the player (nothing for null), with looping or not,
  // lays the control out, takes the entry's colour and plays.
  void LoadEntry(PlayListEntry* entry, bool loop);
  // The background colour; stored into the current entry when it differs.
  void SetBackground(int red, int green, int blue);
  // Repaints the client area in the background colour, if one is set.
  void FillBackground();
  // Places the control inside a client area of cx x cy.
  void LayoutPlayer(int cx, int cy);
  // On a whole screen the control shows the animation 1:1, or as large as
  // fits, instead of at 80 % of the pane.
  void SetFullScreen(bool fullScreen);
  bool IsFullScreen() const { return m_bFullScreen; }
  // Tells the player window's size (to the size bar).
  void ShowPlayerSize(int width, int height);
  // The end check, run by each tick of the state timer and at once when the
  // control says it reached the end: reports (once) the end of an animation
  // seen playing, or of a row that failed to load.
  void OnTimer();
  // The entry is about to be freed: forget it if it is the one shown.
  void OnEntryRemoved(const PlayListEntry* entry);

  // The text the control is given for an entry: "http://" names alone,
  // others as folder + "/" + name; every byte kept.
  static QString PlayerPath(const PlayListEntry& entry);

  CZYRCtl m_player;
  PlayListEntry* m_pEntry = nullptr;
  int m_red = -1;
  int m_green = -1;
  int m_blue = -1;

  // Loads that failed since a row last loaded; List Loop stops once every
  // row of the list has failed.
  int m_nFailedLoadsInARow = 0;

  // Set while an animation has been seen playing (or was started here) and
  // its end not yet reported.
  static bool s_bSeenPlaying;

 signals:
  // An animation seen playing has ended, or a row failed to load.
  void playbackEnded();
  // The player window was laid out at this size.
  void playerSizeChanged(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int m_timerId = 0;
  bool m_bFullScreen = false;
};
