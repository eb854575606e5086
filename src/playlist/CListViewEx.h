#pragma once

#include <QTreeView>

class PlayListModel;
class PlayListSelection;

// A report list that draws its rows itself: a selected row is highlighted
// across all its columns and on to the right edge of the window, rows that
// are not selected are white to that edge, and a cell text that does not fit
// its column is shortened and ends in "...". The rows and their selection
// are those of a PlayListModel.
class CListViewEx : public QTreeView {
  Q_OBJECT

 public:
  explicit CListViewEx(QWidget* parent = nullptr);
  ~CListViewEx() override;

  void SetListModel(PlayListModel* model);
  PlayListModel* ListModel() const { return m_rows; }

  // Turns the own row drawing on or off; true when that changed anything.
  bool SetFullRow(bool on);
  bool GetFullRow() const { return m_fullRow; }

  // Keeps selected rows highlighted while another window has the focus.
  void SetShowSelAlways(bool on);
  bool GetShowSelAlways() const { return m_showSelAlways; }

  // Adds a column with its title, text alignment and width in pixels.
  void InsertColumn(int column, const QString& title, Qt::Alignment format, int width);

  static QString ShortenToFit(const QFontMetrics& metrics, const QString& text, int width,
                              int margin);

  // Repaints the focused row and, unless selected rows are always shown, the
  // selected rows, at once.
  void RedrawSelection();

  // The focused row, -1 when none.
  int FocusedRow() const;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  bool viewportEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  QModelIndexList selectedIndexes() const override;

 private:
  void DrawItem(QPainter* painter, int row, int top, int height) const;
  void DrawCells(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
  void DrawCell(QPainter* painter, const QRect& cell, const QString& text, int margin, int inset,
                Qt::Alignment alignment) const;
  bool HasSelectedLook(int row) const;
  // The rows' area in the viewport from `first` to `last`, clipped to what shows.
  QRect RowsRect(int first, int last) const;
  void OnRowsMarked(int first, int last);

  PlayListModel* m_rows = nullptr;
  PlayListSelection* m_selection = nullptr;
  bool m_fullRow = false;
  bool m_toClientEdge = true;
  bool m_showSelAlways = false;
  int m_clientCx = 0;
  mutable int m_rowHeight = 0;
};
