/*
 * Sets up a timer that fires every 150 ms. On each tick, Describe builds a compact JSON map and
 * the file is replaced only when the map differs from the last one written. The probe's parent is
 * the frame, so it lives and stops with the main window. Every rectangle is [x, y, width, height],
 * with the top-left corner in global screen coordinates.
 */
#include "app/UiMapProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QToolBar>
#include <QWidget>

#include "app/CMainFrame.h"
#include "browser/CTreeForm.h"
#include "player/CZyrForm.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"

namespace {

constexpr int kIntervalMs = 150;

// Only the top-left corner is mapped. For example, local (0,0,24,22) in a widget whose origin is
// at screen (100,50) gives [100,50,24,22].
QJsonArray screenRect(const QWidget* widget, const QRect& local) {
  const QPoint topLeft = widget->mapToGlobal(local.topLeft());
  return {topLeft.x(), topLeft.y(), local.width(), local.height()};
}

}  // namespace

void UiMapProbe::installIfRequested(CMainFrame* frame) {
  const QString path = qEnvironmentVariable(kVariable);
  // An unset or empty variable creates nothing.
  if (!path.isEmpty()) new UiMapProbe(frame, path);
}

UiMapProbe::UiMapProbe(CMainFrame* frame, QString path)
    : QObject(frame), m_frame(frame), m_path(std::move(path)) {
  startTimer(kIntervalMs);
}

void UiMapProbe::timerEvent(QTimerEvent*) {
  const QByteArray map = Describe();
  // An unchanged map skips the write, so an idle window leaves the file alone.
  if (map == m_written) return;
  QSaveFile file(m_path);
  // The save file replaces the file only on commit, so a reader sees a whole map. After a failure,
  // m_written keeps the old map and the next tick tries again.
  if (!file.open(QIODevice::WriteOnly) || file.write(map) != map.size() || !file.commit()) return;
  m_written = map;
}

QByteArray UiMapProbe::Describe() const {
  QJsonObject tools;
  for (QAction* action : m_frame->m_wndToolBar->actions()) {
    if (action->isSeparator()) continue;
    const QWidget* button = m_frame->m_wndToolBar->widgetForAction(action);
    if (button && button->isVisible()) {
      // Each entry is keyed by the number in the action's data. Separators and hidden buttons are
      // left out.
      tools.insert(QString::number(action->data().toInt()), screenRect(button, button->rect()));
    }
  }
  QJsonArray rows;
  const CListViewEx* list = m_frame->m_pListForm->m_wndList;
  const QWidget* viewport = list->viewport();
  for (int row = 0; row < m_frame->m_pListForm->GetItemCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    // A row scrolled out of view gives an empty cell and is skipped. A partly visible row keeps
    // only its visible part.
    const QRect cell = list->visualRect(index).intersected(viewport->rect());
    if (cell.isEmpty()) continue;
    rows.append(QJsonObject{{QStringLiteral("row"), row},
                            {QStringLiteral("text"), index.data().toString()},
                            {QStringLiteral("rect"), screenRect(viewport, cell)}});
  }
  const QJsonObject panes{
      {QStringLiteral("tree"), screenRect(m_frame->m_pTreeForm, m_frame->m_pTreeForm->rect())},
      {QStringLiteral("list"), screenRect(m_frame->m_pListForm, m_frame->m_pListForm->rect())},
      {QStringLiteral("player"), screenRect(m_frame->m_pPlayerView, m_frame->m_pPlayerView->rect())}};
  const QJsonObject map{{QStringLiteral("window"), screenRect(m_frame, m_frame->rect())},
                        {QStringLiteral("panes"), panes},
                        {QStringLiteral("toolbar"), tools},
                        {QStringLiteral("rows"), rows}};
  return QJsonDocument(map).toJson(QJsonDocument::Compact);
}
