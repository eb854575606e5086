/*
 * Draws the play list's rows itself and takes the selection from the PlayListModel's row flags
 * rather than from Qt's own selection store. SetListModel binds the model and a PlayListSelection,
 * and connects selectionFlagsChanged so only the rows named are repainted. drawRow picks DrawItem
 * (the full-row look, once SetFullRow(true)) or DrawCells (the style delegate, cell by cell). Both
 * consult HasSelectedLook, so the selection shows only with focus unless SetShowSelAlways is on.
 * The row height is learned while painting and reused by RowsRect and RedrawSelection, which use
 * the whole viewport until a row has been drawn.
 */
#include "playlist/CListViewEx.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>

#include "playlist/CListHeader.h"
#include "playlist/PlayListModel.h"
#include "playlist/PlayListSelection.h"
#include "playlist/TextFit.h"

namespace {

// Room kept free around a cell text when shortening it, and the part of it
// left on each side when drawing it.
constexpr int kFirstColumnMargin = 4;
// In both pairs the margin is twice the inset, so text shortened with the margin fits the rect
// left after trimming the inset from each side. For example, an 80-pixel column other than the
// first draws into 68 pixels.
constexpr int kFirstColumnInset = 2;
constexpr int kOtherColumnMargin = 12;
constexpr int kOtherColumnInset = 6;
// A column dragged to nothing comes back with this width.
constexpr int kRestoredColumnWidth = 10;

// drawText does not clip to the cell rect; keeping text inside is left to the shortening.
constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;

}  // namespace

CListViewEx::CListViewEx(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("CListViewEx"));
  // No decorations, expanding or indentation: the rows form a flat list, and column 0 starts at
  // its section's edge.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setIndentation(0);
  // Uniform heights spare the view from measuring each row, and they back the single m_rowHeight
  // used for repaint areas.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSortingEnabled(false);
  // The header is replaced before the settings below, which must apply to this header and not to
  // the default one.
  setHeader(new CListHeader(this));
  QHeaderView* columns = header();
  columns->setStretchLastSection(false);
  columns->setSectionsMovable(false);
  columns->setSectionsClickable(true);
  // A zero minimum lets a column be dragged to nothing. DrawItem then gives it
  // kRestoredColumnWidth again.
  columns->setMinimumSectionSize(0);
}

CListViewEx::~CListViewEx() = default;

void CListViewEx::SetListModel(PlayListModel* model) {
  // setModel installs a fresh default selection model, so the PlayListSelection has to be set
  // after it.
  setModel(model);
  m_rows = model;
  m_selection = new PlayListSelection(model, this);
  setSelectionModel(m_selection);
  // The model reports changed selection flags as a row range, and only those rows are repainted.
  connect(model, &PlayListModel::selectionFlagsChanged, this, &CListViewEx::OnRowsMarked);
}

bool CListViewEx::SetFullRow(bool on) {
  // No change means no repaint and a false result.
  if (m_fullRow == on) return false;
  m_fullRow = on;
  viewport()->update();
  return true;
}

void CListViewEx::SetShowSelAlways(bool on) {
  m_showSelAlways = on;
  viewport()->update();
}

void CListViewEx::InsertColumn(int column, const QString& title, Qt::Alignment format, int width) {
  // Without a model, or when the model refuses the column, nothing is added and no width is set.
  if (!m_rows || !m_rows->insertColumn(column)) return;
  m_rows->setHeaderData(column, Qt::Horizontal, title, Qt::DisplayRole);
  m_rows->setHeaderData(column, Qt::Horizontal, static_cast<int>(format), Qt::TextAlignmentRole);
  setColumnWidth(column, width);
}

QString CListViewEx::ShortenToFit(const QFontMetrics& metrics, const QString& text, int width,
                                  int margin) {
  // The leading :: picks the free function from TextFit over this static member of the same name.
  return ::ShortenToFit(metrics, text, width, margin);
}

int CListViewEx::FocusedRow() const {
  const QModelIndex focused = currentIndex();
  return focused.isValid() ? focused.row() : -1;
}

void CListViewEx::RedrawSelection() {
  QRegion region;
  const int focused = FocusedRow();
  // The focused row is repainted in every case, for its focus frame.
  if (focused >= 0) region += RowsRect(focused, focused);
  // When the selection shows only with focus, the visible selected rows change look too. When it
  // is always shown, only the focus frame changes.
  if (!m_showSelAlways && m_rows && m_rowHeight > 0) {
    // Visible rows come from the scroll offset. With offset 95, viewport height 200 and row height
    // 20, the rows are 4 to 14.
    const int top = verticalOffset() / m_rowHeight;
    const int bottom = (verticalOffset() + viewport()->height()) / m_rowHeight;
    // NextSelected(top - 1) starts at the first selected row at or after top. The loop ends once a
    // row lies past the last visible one.
    for (int row = m_rows->NextSelected(top - 1); row >= 0 && row <= bottom;
         row = m_rows->NextSelected(row)) {
      region += RowsRect(row, row);
    }
  }
  // repaint rather than update, so the new look shows at once inside the focus event.
  if (!region.isEmpty()) viewport()->repaint(region);
}

QRect CListViewEx::RowsRect(int first, int last) const {
  // Until a row has been painted the height is unknown, so the whole viewport is returned.
  if (m_rowHeight <= 0) return viewport()->rect();
  // Rows 3 to 5 at height 20 with offset 40 start at y=20 and are 60 tall, before clipping.
  const QRect rows(0, first * m_rowHeight - verticalOffset(), viewport()->width(),
                   (last - first + 1) * m_rowHeight);
  return rows.intersected(viewport()->rect());
}

void CListViewEx::OnRowsMarked(int first, int last) {
  const QRect area = RowsRect(first, last);
  // Rows scrolled out of view give an empty rect, and no update is made.
  if (!area.isEmpty()) viewport()->update(area);
}

bool CListViewEx::viewportEvent(QEvent* event) {
  const bool handled = QTreeView::viewportEvent(event);
  // The viewport width is stored for DrawItem, which runs the highlight out to it.
  if (event->type() == QEvent::Resize) m_clientCx = viewport()->width();
  return handled;
}

void CListViewEx::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  // The selected look depends on focus, so the rows are repainted when focus arrives.
  if (m_fullRow) RedrawSelection();
}

void CListViewEx::focusOutEvent(QFocusEvent* event) {
  QTreeView::focusOutEvent(event);
  // Focus moving to a child of the view, such as its header, changes nothing that is drawn, so no
  // repaint is made.
  if (m_fullRow && !isAncestorOf(QApplication::focusWidget())) RedrawSelection();
}

QItemSelectionModel::SelectionFlags CListViewEx::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
  QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
  // A Ctrl-click toggles the row; the view decides the direction from the
  // selection state, which lives in the rows here.
  if (event && event->type() == QEvent::MouseButtonPress && m_rows && index.isValid() &&
      command.testFlag(QItemSelectionModel::Toggle)) {
    command &= ~QItemSelectionModel::SelectionFlags(QItemSelectionModel::Toggle);
    // For example, a Ctrl-click on a selected row deselects it and one on an unselected row
    // selects it. Other events keep the base command.
    command |= m_rows->IsSelected(index.row()) ? QItemSelectionModel::Deselect
                                               : QItemSelectionModel::Select;
  }
  return command;
}

// The rows' flags decide what counts as selected, so every column of each selected row is listed,
// rows in ascending order.
QModelIndexList CListViewEx::selectedIndexes() const {
  QModelIndexList indexes;
  if (!m_rows) return indexes;
  for (int row = m_rows->NextSelected(-1); row >= 0; row = m_rows->NextSelected(row)) {
    for (int column = 0; column < m_rows->columnCount(); ++column) {
      indexes.append(m_rows->index(row, column));
    }
  }
  return indexes;
}

void CListViewEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  if (!m_rows) {
    QTreeView::drawRow(painter, option, index);
    return;
  }
  // The height is learned here, which is why the member is mutable, and it is used later by
  // RowsRect outside painting.
  m_rowHeight = option.rect.height();
  if (m_fullRow) {
    DrawItem(painter, index.row(), option.rect.top(), option.rect.height());
  } else {
    DrawCells(painter, option, index.row());
  }
}

void CListViewEx::DrawCells(QPainter* painter, const QStyleOptionViewItem& option, int row) const {
  // The usual look, cell by cell; the selected state comes from the rows.
  const QHeaderView* columns = header();
  for (int column = 0; column < columns->count(); ++column) {
    QStyleOptionViewItem cell = option;
    cell.rect = QRect(columns->sectionViewportPosition(column), option.rect.top(),
                      columns->sectionSize(column), option.rect.height());
    // Replaces Qt's own selected state in the option with the rows' flag.
    cell.state.setFlag(QStyle::State_Selected, HasSelectedLook(row));
    cell.state.setFlag(QStyle::State_HasFocus, hasFocus() && row == FocusedRow());
    const QModelIndex index = m_rows->index(row, column);
    itemDelegateForIndex(index)->paint(painter, cell, index);
  }
}

bool CListViewEx::HasSelectedLook(int row) const {
  return (hasFocus() || m_showSelAlways) && m_rows->IsSelected(row);
}

void CListViewEx::DrawItem(QPainter* painter, int row, int top, int height) const {
  QHeaderView* columns = header();
  const int columnCount = columns->count();
  // With no columns nothing is drawn, not even the background.
  if (columnCount == 0) return;
  const int left = columns->sectionViewportPosition(0);
  const int boundsRight =
      columns->sectionViewportPosition(columnCount - 1) + columns->sectionSize(columnCount - 1);
  const QPalette& colors = palette();
  const bool selected = HasSelectedLook(row);

  QRect highlight(QPoint(left, top), QPoint(boundsRight - 1, top + height - 1));
  // With the client edge on and the columns ending short of the viewport, the highlight runs to
  // the edge. For example, columns ending at 620 in a 700-wide viewport are highlighted up to
  // x=699.
  if (m_toClientEdge && boundsRight < m_clientCx) highlight.setRight(m_clientCx - 1);
  if (selected) {
    painter->fillRect(highlight, colors.color(QPalette::Active, QPalette::Highlight));
    painter->setPen(colors.color(QPalette::Active, QPalette::HighlightedText));
  } else {
    // An unselected row is filled white from the first column to the viewport's right edge,
    // whatever m_toClientEdge holds.
    painter->fillRect(QRect(QPoint(left, top), QPoint(viewport()->width() - 1, top + height - 1)),
                      Qt::white);
    painter->setPen(colors.color(QPalette::Active, QPalette::Text));
  }

  // The first column is always drawn left-aligned.
  const QRect label(left, top, columns->sectionSize(0), height);
  // The first column uses the smaller margin and inset.
  DrawCell(painter, label, m_rows->CellText(row, 0), kFirstColumnMargin, kFirstColumnInset,
           Qt::AlignLeft);
  // Later columns are laid side by side from the first column's right edge, each as wide as its
  // section.
  int cellLeft = label.left() + label.width();
  for (int column = 1; column < columnCount; ++column) {
    // A column dragged to zero width is given kRestoredColumnWidth back while it is being painted.
    if (columns->sectionSize(column) == 0) columns->resizeSection(column, kRestoredColumnWidth);
    const QRect cell(cellLeft, top, columns->sectionSize(column), height);
    cellLeft += cell.width();
    DrawCell(painter, cell, m_rows->CellText(row, column), kOtherColumnMargin, kOtherColumnInset,
             m_rows->ColumnAlignment(column));
  }

  // The focus frame is a dotted line in the current text color, just inside the highlight, drawn
  // only while the view has focus.
  if (row == FocusedRow() && hasFocus()) {
    painter->save();
    painter->setPen(QPen(painter->pen().color(), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(highlight.adjusted(0, 0, -1, -1));
    painter->restore();
  }
}

void CListViewEx::DrawCell(QPainter* painter, const QRect& cell, const QString& text, int margin,
                           int inset, Qt::Alignment alignment) const {
  // An empty text skips both measuring and drawing.
  if (text.isEmpty()) return;
  const QString shown = ShortenToFit(painter->fontMetrics(), text, cell.width(), margin);
  // A shortened text starts at the left whatever the column's alignment.
  const Qt::Alignment horizontal =
      shown != text ? Qt::AlignLeft : (alignment & Qt::AlignHorizontal_Mask);
  // Both sides are pulled in by the inset. For example, a 100-wide first-column cell draws into 96
  // pixels.
  painter->drawText(cell.adjusted(inset, 0, -inset, 0), static_cast<int>(horizontal) | kTextFlags,
                    shown);
}
