/*
 * Builds the play-list pane. A PlayListModel parented to the widget holds the rows, and a
 * CListViewEx child shows them in the columns listed in kColumns. The constructor forwards the
 * model's entryRemoved to the pane's own signal, then creates the list and adds its columns, so
 * the columns exist before any row arrives. Adding, deleting and sorting all go to the model.
 * Header clicks come back into SortByColumn, and double-clicks become playRequested. Sort
 * directions live in one file-level array that every pane shares.
 */
#include "playlist/CListForm.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <array>

#include "playlist/CListViewEx.h"
#include "playlist/PlayListModel.h"

namespace {

// One column's header: a title passed on as UTF-8, the alignment stored as header data, and the
// starting width in pixels.
struct ColumnFormat {
  const char* title;
  Qt::Alignment alignment;
  int width;
};
constexpr ColumnFormat kColumns[] = {
    {"ファイル", Qt::AlignHCenter, 120},
    {"作成日", Qt::AlignLeft, 100},
    {"Path", Qt::AlignLeft, 500},
};
// What a screen reader calls the list.
constexpr const char* kListName = "プレイリスト";

// Sizes g_descendingNext and bounds the loops and checks below. If a column is added to kColumns
// without a matching initializer in that array, the new slot starts false, so that column's first
// click sorts without reversing.
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Per column: whether the next click ends in descending order. They belong
// to the program, not to a pane, and all start set.
std::array<bool, kColumnCount> g_descendingNext{true, true, true};

}  // namespace

// The model is parented to the pane, so Qt frees it with the pane. It must exist before Create,
// which hands it to the list.
CListForm::CListForm(QWidget* parent) : QWidget(parent), m_rows(new PlayListModel(this)) {
  setObjectName(QStringLiteral("CListForm"));
  connect(m_rows, &PlayListModel::entryRemoved, this, &CListForm::entryRemoved);
  // Create returns true on both of its paths, so the columns are added on every construction.
  if (Create()) OnInitialUpdate();
}

CListForm::~CListForm() = default;

bool CListForm::Create() {
  // A second call keeps the existing list and its model binding.
  if (m_wndList) return true;
  m_wndList = new CListViewEx(this);
  m_wndList->setObjectName(QStringLiteral("m_wndList"));
  m_wndList->setProperty("controlId", IDC_PLAY_LIST);
  m_wndList->SetListModel(m_rows);
  m_wndList->SetShowSelAlways(true);
  m_wndList->setAccessibleName(QString::fromUtf8(kListName));
  // Focus given to the pane passes on to the list.
  setFocusProxy(m_wndList);
  connect(m_wndList, &QAbstractItemView::doubleClicked, this, &CListForm::OnListDblClk);
  // Sorting runs through the pane on header clicks; the view's own sorting stays off.
  connect(m_wndList->header(), &QHeaderView::sectionClicked, this, &CListForm::SortByColumn);
  return true;
}

void CListForm::OnInitialUpdate() {
  // Turns full-row drawing on before the columns exist, so every row is painted by DrawItem.
  m_wndList->SetFullRow(true);
  for (int column = 0; column < kColumnCount; ++column) {
    const ColumnFormat& format = kColumns[column];
    m_wndList->InsertColumn(column, QString::fromUtf8(format.title), format.alignment,
                            format.width);
  }
}

void CListForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  OnSize();
}

void CListForm::OnSize() {
  if (!m_wndList) return;
  // The list fills the whole pane. The explicit update repaints it even when its size did not
  // change.
  m_wndList->setGeometry(0, 0, width(), height());
  m_wndList->update();
}

void CListForm::OnListDblClk() {
  emit playRequested();
}

void CListForm::AddEntry(const PlayListEntry* entry) {
  // A null entry, or one whose name fails IsZyrName, is dropped without any further step.
  if (!entry || !IsZyrName(EntryName(*entry))) return;
  // The model keeps its own copy and the caller keeps its entry. When AppendUnique refuses the
  // entry, the method ends here: no selection change and no event pumping.
  if (!m_rows->AppendUnique(std::make_unique<PlayListEntry>(*entry))) return;
  // Whenever nothing is selected after an add, row 0 is selected and play is requested. Row 0 need
  // not be the new row.
  if (m_rows->SelectedCount() == 0) {
    m_rows->MarkRows(0, 0, PlayListModel::Mark::Select);
    emit playRequested();
  }
  // Last step on purpose: the events it runs may destroy this pane.
  PumpEvents();
}

void CListForm::PumpEvents() {
  // The first call always pumps, because the timer starts invalid. With the default 10 ms and adds
  // at 0, 3, 6, 9 and 12 ms, events run at 0 and at 12 only.
  if (m_sinceLastPump.isValid() && m_sinceLastPump.elapsed() < m_pumpIntervalMs) return;
  // Restarted before processEvents, since nothing of the pane may be touched after that call.
  m_sinceLastPump.start();
  // Anything may run in here, even the closing of the window: nothing of
  // this pane is touched afterwards.
  QCoreApplication::processEvents();
}

void CListForm::DeleteEntry(int index) {
  // An empty list ignores both forms, including an index that would be out of range.
  if (m_rows->Count() == 0) return;
  if (index >= 0) {
    m_rows->RemoveRow(index);
  } else {
    m_rows->RemoveSelectedRows();
  }
}

void CListForm::SortByColumn(int column) {
  // Header sections beyond kColumns are ignored.
  if (column < 0 || column >= kColumnCount) return;
  bool& descendingNext = g_descendingNext[static_cast<std::size_t>(column)];
  // Each click sorts afresh. When the flag is set, the result is reversed and the flag cleared, so
  // the first click gives the reverse of the model's order and the second gives that order itself.
  m_rows->SortByColumn(column);
  if (descendingNext) {
    descendingNext = false;
    ReverseRows();
  } else {
    descendingNext = true;
  }
}

void CListForm::ReverseRows() { m_rows->ReverseRows(); }

// Acts on every pane at once, since the flags are file-wide.
void CListForm::ResetSortDirections() { g_descendingNext.fill(true); }

int CListForm::GetItemCount() const { return m_rows->Count(); }

// NextSelected(-1) searches from row 0 onwards.
int CListForm::GetFirstSelectedItem() const { return m_rows->NextSelected(-1); }

int CListForm::GetNextSelectedItem(int after) const { return m_rows->NextSelected(after); }

void CListForm::SetItemSelected(int row, bool selected) {
  // Marks a single row: first and last are the same index.
  m_rows->MarkRows(row, row,
                   selected ? PlayListModel::Mark::Select : PlayListModel::Mark::Deselect);
}

PlayListEntry* CListForm::GetEntry(int row) const { return m_rows->Entry(row); }
