/*
 * A selection model that keeps no ranges of its own: each command is turned into mark operations
 * on the play-list model's per-row flags. A command with Current is provisional. It saves the
 * affected rows' earlier flags, and the next Current command restores them before applying its
 * own, so a dragged selection replaces its previous step. A command without Current keeps its
 * result and drops the saved flags, as does any layout change.
 */
#include "playlist/PlayListSelection.h"

#include "playlist/PlayListModel.h"

PlayListSelection::PlayListSelection(PlayListModel* model, QObject* parent)
    : QItemSelectionModel(model, parent), m_rows(model) {
  // Rows that move or go make the saved states meaningless.
  connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_pending.clear(); });
}

void PlayListSelection::select(const QModelIndex& index,
                               QItemSelectionModel::SelectionFlags command) {
  select(QItemSelection(index, index), command);
}

void PlayListSelection::select(const QItemSelection& selection,
                               QItemSelectionModel::SelectionFlags command) {
  // NoUpdate keeps the saved flags as well.
  if (command == NoUpdate) return;
  if (command & Current) {
    UndoPending();
  } else {
    m_pending.clear();
  }
  if (command & Clear) {
    m_rows->ClearSelection();
    // After a clear the saved flags describe states that no longer exist.
    m_pending.clear();
  }
  PlayListModel::Mark mark = PlayListModel::Mark::Select;
  if (command & Toggle) {
    mark = PlayListModel::Mark::Toggle;
  } else if (command & Deselect) {
    mark = PlayListModel::Mark::Deselect;
  } else if (!(command & Select)) {
    // Without Select, Deselect or Toggle nothing is marked, though any earlier provisional step
    // has already been undone.
    return;
  }
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid()) continue;
    if (command & Current) {
      // The flags are saved before this range is marked, so the next Current command can restore
      // them.
      m_pending.push_back({range.top(), m_rows->SelectionFlags(range.top(), range.bottom())});
    }
    m_rows->MarkRows(range.top(), range.bottom(), mark);
  }
}

void PlayListSelection::clear() {
  m_pending.clear();
  m_rows->ClearSelection();
  QItemSelectionModel::clear();
}

void PlayListSelection::UndoPending() {
  // Restoring from the newest entry back means overlapping ranges end in their oldest saved state.
  for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
    m_rows->RestoreSelectionFlags(it->first, it->before);
  }
  m_pending.clear();
}
