#include "player/CZyrForm.h"

#include <QPainter>
#include <QResizeEvent>

#include "common/LocalPath.h"
#include "player/PlayerLayout.h"
#include "playlist/PlayListEntry.h"
#include "zyr/control/DispatchControl.h"
#include "zyr/player/PlayState.h"

namespace {

constexpr std::string_view kHttpPrefix = "http://";
// What a screen reader calls the pane; its description is the file shown.
constexpr const char* kPlayerName = "プレーヤー";

bool isHttpName(std::string_view name) {
  return name.size() > kHttpPrefix.size() && name.substr(0, kHttpPrefix.size()) == kHttpPrefix;
}

// The file as a person reads it: the address, or the folder and the name.
QString shownFileText(const PlayListEntry& entry) {
  const QString name = DecodeEntryText(EntryName(entry), PlayListEntry::kNameSize);
  if (isHttpName(EntryName(entry))) return name;
  return DecodeEntryText(EntryFolder(entry), PlayListEntry::kFolderSize) + name;
}

}  // namespace

bool CZyrForm::s_bSeenPlaying = false;

CZyrForm::CZyrForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CZyrForm"));
  // A click gives the pane the focus, where Home and End go to the first
  // and the last frame.
  setFocusPolicy(Qt::ClickFocus);
  setAccessibleName(QString::fromUtf8(kPlayerName));
}

bool CZyrForm::Create(const QUuid& classId) {
  bool created = true;
  if (!m_player.hasWindow()) {
    created = m_player.Create(QString(), QRect(), this, IDC_PLAYER, classId);
    // Queued: the check may open the next file, which the control must not
    // be asked to do from inside its own frame step.
    if (created) {
      connect(m_player.control(), &zyr::DispatchControl::playbackFinished, this, &CZyrForm::OnTimer,
              Qt::QueuedConnection);
    }
  }
  if (m_timerId == 0) m_timerId = startTimer(PLAYER_TIMER_MS);
  return created;
}

QString CZyrForm::PlayerPath(const PlayListEntry& entry) {
  const std::string_view name = EntryName(entry);
  if (isHttpName(name)) {
    return localpath::fromBytes(QByteArrayView(name));
  }
  // The folder keeps its closing "/": the doubled one names the same file.
  const std::string_view folder = EntryFolder(entry);
  QByteArray path(folder.data(), qsizetype(folder.size()));
  path += '/';
  path += QByteArrayView(name);
  return localpath::fromBytes(path);
}

void CZyrForm::LoadEntry(PlayListEntry* entry, bool loop) {
  if (!entry) return;
  m_pEntry = entry;
  // A load may let events through (an "http://" name waits for the network):
  // the entry can go meanwhile, so its colour is taken now and the entry is
  // reached afterwards only through m_pEntry, which its removal clears.
  const int red = entry->red;
  const int green = entry->green;
  const int blue = entry->blue;
  setAccessibleDescription(shownFileText(*entry));
  m_player.SetFileName(PlayerPath(*entry));
  m_player.SetLoop(loop ? 1 : 0);
  m_player.QueryString();
  LayoutPlayer(width(), height());
  SetBackground(red, green, blue);
  m_player.Play();
  // Started here: its end counts however short it is, and a row that did
  // not load (state 0) ends at the next check.
  s_bSeenPlaying = true;
}

void CZyrForm::SetBackground(int red, int green, int blue) {
  if (m_pEntry) {
    if (red == m_red && green == m_green && blue == m_blue) return;
    m_pEntry->red = red;
    m_pEntry->green = green;
    m_pEntry->blue = blue;
  }
  m_red = red;
  m_green = green;
  m_blue = blue;
  FillBackground();
}

void CZyrForm::FillBackground() {
  // Painting happens in paintEvent; this asks for the whole client area.
  if (m_red < 0) return;
  update();
}

void CZyrForm::LayoutPlayer(int cx, int cy) {
  PlayerPlacement placement = PlacePlayer(m_player.GetWidth(), m_player.GetHeight(), cx, cy);
  if (m_bFullScreen) placement = {PlaceFullScreenPlayer(m_player.GetWidth(), m_player.GetHeight(), cx, cy), true};
  m_player.MoveWindow(placement.rect, true);
  if (placement.fillBackground) FillBackground();
  ShowPlayerSize(placement.rect.width(), placement.rect.height());
}

void CZyrForm::SetFullScreen(bool fullScreen) {
  m_bFullScreen = fullScreen;
  LayoutPlayer(width(), height());
}

void CZyrForm::ShowPlayerSize(int width, int height) { emit playerSizeChanged(width, height); }

void CZyrForm::OnTimer() {
  const short state = m_player.GetState();
  if (s_bSeenPlaying && (state == zyr::PS_FINISHED || state == zyr::PS_NONE)) {
    m_nFailedLoadsInARow = state == zyr::PS_NONE ? m_nFailedLoadsInARow + 1 : 0;
    s_bSeenPlaying = false;  // before the report, which may open the next row
    emit playbackEnded();
  } else if (state == zyr::PS_PLAYING) {
    s_bSeenPlaying = true;
    m_nFailedLoadsInARow = 0;
  }
}

void CZyrForm::OnEntryRemoved(const PlayListEntry* entry) {
  if (entry == m_pEntry) m_pEntry = nullptr;
}

void CZyrForm::paintEvent(QPaintEvent*) {
  if (!m_player.hasWindow() || m_red < 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(m_red & 0xFF, m_green & 0xFF, m_blue & 0xFF));
}

void CZyrForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_player.hasWindow()) return;
  LayoutPlayer(event->size().width(), event->size().height());
  FillBackground();
}

void CZyrForm::timerEvent(QTimerEvent* event) {
  OnTimer();
  QWidget::timerEvent(event);
}
