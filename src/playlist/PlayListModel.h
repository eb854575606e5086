#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "playlist/EntryKeySet.h"
#include "playlist/PlayListEntry.h"

// The rows of the play list: each owns a heap copy of its entry (the entry
// keeps its address while its row exists) and its own selected state. The
// selection lives here, one flag per row, so that selecting, sorting and
// deleting stay linear however many rows are selected.
//
// Appended rows are told to the views in batches (Announce); every other
// operation announces pending rows first, so row numbers of the operations
// below always count every row.
class PlayListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum class Mark { Select, Deselect, Toggle };

  explicit PlayListModel(QObject* parent = nullptr);
  ~PlayListModel() override;

  // Item-model interface (rows as far as announced).
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text of a cell: name, date text or folder, at most 259 bytes.
  QString CellText(int row, int column) const;
  Qt::Alignment ColumnAlignment(int column) const;

  // Rows.
  int Count() const { return static_cast<int>(m_rows.size()); }
  PlayListEntry* Entry(int row) const;
  // Whether an entry with the same name and folder (bytes, case-sensitive) is listed.
  bool Contains(const PlayListEntry& entry) const;
  // Appends a row that is not selected, unless an entry with the same name
  // and folder is listed; false (and the entry freed) then.
  bool AppendUnique(std::unique_ptr<PlayListEntry> entry);
  // Tells the views about the rows appended since the last time. Without a
  // call, that happens shortly after the first of them was appended.
  void Announce();
  void RemoveRow(int row);
  void RemoveSelectedRows();
  // Stable ascending sort by a column's key; rows keep selection and focus.
  void SortByColumn(int column);
  // Reverses the row order; afterwards no row is selected or focused.
  void ReverseRows();

  // Selection.
  bool IsSelected(int row) const;
  int SelectedCount() const { return m_selectedCount; }
  int NextSelected(int after) const;  // -1 when there is none
  void MarkRows(int first, int last, Mark mark);
  void ClearSelection();
  std::vector<bool> SelectionFlags(int first, int last) const;
  void RestoreSelectionFlags(int first, const std::vector<bool>& flags);

 signals:
  // Rows first..last changed their selected state.
  void selectionFlagsChanged(int first, int last);
  // An entry has left the list and is about to be freed.
  void entryRemoved(const PlayListEntry* entry);

 private:
  struct Row {
    std::unique_ptr<PlayListEntry> entry;
    bool selected = false;
  };
  struct Column {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  bool IsRow(int row) const { return row >= 0 && row < Count(); }
  // Replaces the rows by those of `order` (old row numbers), moving persistent
  // indexes along; rows not in `order` leave the list and are freed.
  void Rearrange(const std::vector<int>& order, bool dropFocus);
  // Moves every persistent index to the row `place` gives for its old row
  // (none for a negative row).
  void MovePersistentIndexes(const std::function<int(int)>& place);

  std::vector<Row> m_rows;
  EntryKeySet m_keys;
  std::vector<Column> m_columns;
  int m_announced = 0;
  int m_selectedCount = 0;
  QTimer* m_announceTimer;
};
