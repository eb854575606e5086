#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "playlist/PlayListEntry.h"

class CListViewEx;
class PlayListModel;

// The play-list pane: one row per ZYR file, each owning its PlayListEntry,
// in a three-column report list. It adds, deletes and sorts rows and gives
// the window the list operations it uses.
class CListForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDC_PLAY_LIST = 1001;

  explicit CListForm(QWidget* parent = nullptr);
  ~CListForm() override;

  // Creates the list control; true when it exists.
  bool Create();
  // Turns the own row drawing on and adds the three columns.
  void OnInitialUpdate();

  // Appends a copy of the entry unless its name is not a ZYR file name or an
  // entry with the same name and folder is listed; selects row 0 and asks
  // for it to play when no row is selected; then lets waiting events through.
  void AddEntry(const PlayListEntry* entry);
  // Index >= 0: deletes that row. Negative: deletes every selected row.
  void DeleteEntry(int index);
  // Sorts by a column, descending and ascending by turns.
  void SortByColumn(int column);
  // Reverses the rows; afterwards no row is selected or focused.
  void ReverseRows();

  // List operations of the other panes.
  int GetItemCount() const;
  int GetFirstSelectedItem() const;  // -1 when none
  int GetNextSelectedItem(int after) const;
  // Selection only: the focused row and the scroll position stay.
  void SetItemSelected(int row, bool selected);
  PlayListEntry* GetEntry(int row) const;  // null for an index that names no row

  // Waiting events are let through at most this often while rows are added
  // (0: after every row).
  void SetPumpInterval(int milliseconds) { m_pumpIntervalMs = milliseconds; }
  // The next click on any column sorts it descending again.
  static void ResetSortDirections();

  CListViewEx* m_wndList = nullptr;

 signals:
  // An entry left the list and is about to be freed.
  void entryRemoved(const PlayListEntry* entry);
  // The first selected row is to be played: a double-click on a row, or an
  // add that selected row 0 itself.
  void playRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSize();
  void OnListDblClk();
  void PumpEvents();

  PlayListModel* m_rows;
  QElapsedTimer m_sinceLastPump;
  int m_pumpIntervalMs = 10;
};
