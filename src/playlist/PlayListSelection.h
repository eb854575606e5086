#pragma once

#include <QItemSelectionModel>
#include <vector>

class PlayListModel;

// Carries the views' selection commands over to the rows' own selected
// flags in PlayListModel, and keeps only the current index itself. A command
// marked Current (a Shift-click or a drag that is still growing) replaces the
// previous such command: its rows get their earlier state back first.
class PlayListSelection : public QItemSelectionModel {
  Q_OBJECT

 public:
  explicit PlayListSelection(PlayListModel* model, QObject* parent = nullptr);

  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection,
              QItemSelectionModel::SelectionFlags command) override;
  void clear() override;

 private:
  struct Pending {
    int first;
    std::vector<bool> before;
  };

  void UndoPending();

  PlayListModel* m_rows;
  std::vector<Pending> m_pending;
};
