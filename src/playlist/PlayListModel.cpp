/*
 * Table model over heap-owned entries, one row per entry with its own selected flag, plus a key
 * set that refuses a second entry with the same name and folder. Appends grow the rows at once,
 * but rowCount reports only the announced part until Announce emits the insertion, either from the
 * single-shot timer or before any other operation. Removals and reorders are layout changes:
 * persistent indexes are moved by a row-mapping function, so focus can pass to a neighbouring row.
 * A removed entry is reported through entryRemoved after layoutChanged and freed when the
 * operation returns. Every mutator keeps the selected count equal to the number of set flags.
 */
#include "playlist/PlayListModel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

// A cell shows at most this many bytes of its text.
constexpr std::size_t kCellTextLimit = 259;

// Rows appended are shown at the latest this long after the first of them.
constexpr int kAnnounceDelayMs = 40;

using DateKey = std::array<char, 32>;

// A fixed array avoids one string allocation per row. The text equals EntrySortKey's column-1 key.
DateKey dateKey(const PlayListEntry& entry) {
  DateKey key{};
  std::snprintf(key.data(), key.size(), "%06d%06d", entry.date, entry.time);
  return key;
}

}  // namespace

PlayListModel::PlayListModel(QObject* parent)
    : QAbstractTableModel(parent), m_announceTimer(new QTimer(this)) {
  // Each announcement makes the views lay out every row again, so rows
  // appended in a burst are announced together.
  m_announceTimer->setSingleShot(true);
  // The timer is started only when idle, so later appends in a burst do not push the announcement
  // back.
  m_announceTimer->setInterval(kAnnounceDelayMs);
  connect(m_announceTimer, &QTimer::timeout, this, &PlayListModel::Announce);
}

PlayListModel::~PlayListModel() = default;

int PlayListModel::rowCount(const QModelIndex& parent) const {
  // Rows appended since the last announcement exist in m_rows but stay hidden from the views.
  return parent.isValid() ? 0 : m_announced;
}

int PlayListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PlayListModel::data(const QModelIndex& index, int role) const {
  // Guards against rows that are not yet announced.
  if (!index.isValid() || index.row() >= m_announced) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>(ColumnAlignment(index.column()) | Qt::AlignVCenter);
  }
  return {};
}

QVariant PlayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return m_columns[static_cast<std::size_t>(section)].title;
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>(ColumnAlignment(section) | Qt::AlignVCenter);
  }
  return {};
}

bool PlayListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return false;
  Column& column = m_columns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    column.title = value.toString();
  } else if (role == Qt::TextAlignmentRole) {
    // Only horizontal bits are stored; data and headerData add vertical centring.
    column.alignment = Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
  } else {
    return false;
  }
  emit headerDataChanged(orientation, section, section);
  return true;
}

bool PlayListModel::insertColumns(int column, int count, const QModelIndex& parent) {
  if (parent.isValid() || column < 0 || column > columnCount() || count <= 0) return false;
  beginInsertColumns(parent, column, column + count - 1);
  // New columns start with an empty title and left alignment.
  m_columns.insert(m_columns.begin() + column, static_cast<std::size_t>(count), Column{});
  endInsertColumns();
  return true;
}

Qt::ItemFlags PlayListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString PlayListModel::CellText(int row, int column) const {
  if (!IsRow(row)) return {};
  const PlayListEntry& entry = *m_rows[static_cast<std::size_t>(row)].entry;
  switch (column) {
    case 0:
      return DecodeEntryText(EntryName(entry), kCellTextLimit);
    case 1:
      return QString::fromStdString(EntryDateText(entry));
    case 2:
      return DecodeEntryText(EntryFolder(entry), kCellTextLimit);
    default:
      return {};
  }
}

Qt::Alignment PlayListModel::ColumnAlignment(int column) const {
  if (column < 0 || column >= columnCount()) return Qt::AlignLeft;
  return m_columns[static_cast<std::size_t>(column)].alignment;
}

PlayListEntry* PlayListModel::Entry(int row) const {
  return IsRow(row) ? m_rows[static_cast<std::size_t>(row)].entry.get() : nullptr;
}

bool PlayListModel::Contains(const PlayListEntry& entry) const { return m_keys.Contains(entry); }

bool PlayListModel::AppendUnique(std::unique_ptr<PlayListEntry> entry) {
  // A duplicate key returns here, and the unique_ptr frees the entry.
  if (!m_keys.Insert(entry.get())) return false;
  m_rows.push_back(Row{std::move(entry), false});
  if (!m_announceTimer->isActive()) m_announceTimer->start();
  return true;
}

void PlayListModel::Announce() {
  // Stopping the timer cancels a pending timeout once an explicit call has announced the rows.
  m_announceTimer->stop();
  if (m_announced == Count()) return;
  // Covers the rows from the first unannounced one to the last.
  beginInsertRows(QModelIndex(), m_announced, Count() - 1);
  m_announced = Count();
  endInsertRows();
}

void PlayListModel::RemoveRow(int row) {
  Announce();
  if (!IsRow(row)) return;
  // A layout change rather than a row removal lets the removed row's persistent index move to a
  // neighbour.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The entry is moved out so that it still lives when entryRemoved is emitted.
  std::unique_ptr<PlayListEntry> entry = std::move(m_rows[static_cast<std::size_t>(row)].entry);
  if (m_rows[static_cast<std::size_t>(row)].selected) --m_selectedCount;
  m_keys.Erase(entry.get());
  m_rows.erase(m_rows.begin() + row);
  m_announced = Count();
  const int last = Count() - 1;
  // Rows above are unchanged, rows below shift up, and the removed row's index goes to the row now
  // in its place, or the new last row. Removing row 4 of 5 moves it to 3. Removing the only row
  // gives -1, an invalid index.
  MovePersistentIndexes([row, last](int old) {
    if (old < row) return old;
    return old > row ? old - 1 : std::min(row, last);
  });
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  emit entryRemoved(entry.get());
}

void PlayListModel::RemoveSelectedRows() {
  Announce();
  if (m_selectedCount == 0) return;
  std::vector<int> order;
  // Reserves room for the unselected rows only.
  order.reserve(m_rows.size() - static_cast<std::size_t>(m_selectedCount));
  for (int row = 0; row < Count(); ++row) {
    if (!m_rows[static_cast<std::size_t>(row)].selected) order.push_back(row);
  }
  // Keeps the unselected rows in their old order; Rearrange frees the selected ones.
  Rearrange(order, false);
}

void PlayListModel::SortByColumn(int column) {
  Announce();
  // Each row's key is made once, beside its row number, not once per comparison.
  auto sortBy = [this](auto keyOf, auto less) {
    using Key = decltype(keyOf(*m_rows.front().entry));
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
      keyed.emplace_back(keyOf(*m_rows[row].entry), static_cast<int>(row));
    }
    // Stable sorting keeps rows with equal keys in their old order.
    std::stable_sort(keyed.begin(), keyed.end(), [&less](const auto& first, const auto& second) {
      return less(first.first, second.first);
    });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& item : keyed) order.push_back(item.second);
    // Every row is kept, so selection flags and persistent indexes travel with their rows.
    Rearrange(order, false);
  };
  // string_view compares chars as unsigned bytes, giving the same order as CompareEntries.
  auto bytesLess = [](std::string_view first, std::string_view second) { return first < second; };
  // Nothing to sort, so no layout signals are emitted.
  if (m_rows.empty()) return;
  if (column == 0) {
    sortBy([](const PlayListEntry& entry) { return EntryName(entry); }, bytesLess);
  } else if (column == 2) {
    sortBy([](const PlayListEntry& entry) { return EntryFolder(entry); }, bytesLess);
  } else {
    // Every column other than 0 and 2 sorts by the date and time key.
    sortBy(dateKey, [](const DateKey& first, const DateKey& second) {
      return std::strcmp(first.data(), second.data()) < 0;
    });
  }
}

void PlayListModel::ReverseRows() {
  Announce();
  for (Row& row : m_rows) row.selected = false;
  m_selectedCount = 0;
  std::vector<int> order(m_rows.size());
  // Fills the vector from the back, so three rows give the order {2, 1, 0}.
  std::iota(order.rbegin(), order.rend(), 0);
  // With dropFocus, every persistent index becomes invalid.
  Rearrange(order, true);
}

// `order` must list distinct existing old rows; each is moved out of m_rows once.
void PlayListModel::Rearrange(const std::vector<int>& order, bool dropFocus) {
  const int oldCount = Count();
  const int newCount = static_cast<int>(order.size());
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

  // Where each old row goes. A removed row's place passes to the row that
  // now stands there (or the last row), as focus does in a list control.
  std::vector<int> target(static_cast<std::size_t>(oldCount), -1);
  for (int position = 0; position < newCount; ++position) {
    target[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])] = position;
  }
  std::vector<std::unique_ptr<PlayListEntry>> removed;
  int kept = 0;
  for (int row = 0; row < oldCount; ++row) {
    int& place = target[static_cast<std::size_t>(row)];
    if (place >= 0) {
      ++kept;
      continue;
    }
    // A removed row's index goes to the first kept row after it, clamped to the last. From rows 0
    // to 4 with order {0, 3, 4}, rows 1 and 2 both go to position 1. When no rows remain, the
    // index becomes invalid.
    place = newCount == 0 ? -1 : std::min(kept, newCount - 1);
    Row& gone = m_rows[static_cast<std::size_t>(row)];
    if (gone.selected) --m_selectedCount;
    m_keys.Erase(gone.entry.get());
    removed.push_back(std::move(gone.entry));
  }

  std::vector<Row> rows;
  rows.reserve(order.size());
  // The slots of removed rows hold null entries and are discarded with the old vector.
  for (int row : order) rows.push_back(std::move(m_rows[static_cast<std::size_t>(row)]));
  m_rows = std::move(rows);
  // Callers announce first, so every row counts as announced.
  m_announced = newCount;

  MovePersistentIndexes([&target, dropFocus](int old) {
    return dropFocus ? -1 : target[static_cast<std::size_t>(old)];
  });
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

  // Views are already consistent here. The entries are freed when `removed` goes out of scope.
  for (const auto& entry : removed) emit entryRemoved(entry.get());
}

void PlayListModel::MovePersistentIndexes(const std::function<int(int)>& place) {
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& index : from) {
    const int row = place(index.row());
    // Each index keeps its column; a negative row turns it into an invalid index.
    to.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
  }
  changePersistentIndexList(from, to);
}

bool PlayListModel::IsSelected(int row) const {
  return IsRow(row) && m_rows[static_cast<std::size_t>(row)].selected;
}

int PlayListModel::NextSelected(int after) const {
  if (m_selectedCount == 0) return -1;
  // An `after` of -1 or below searches from the first row.
  for (int row = std::max(after + 1, 0); row < Count(); ++row) {
    if (m_rows[static_cast<std::size_t>(row)].selected) return row;
  }
  return -1;
}

void PlayListModel::MarkRows(int first, int last, Mark mark) {
  Announce();
  first = std::max(first, 0);
  // A range wholly outside the rows marks nothing and emits nothing.
  last = std::min(last, Count() - 1);
  if (first > last) return;
  for (int row = first; row <= last; ++row) {
    bool& selected = m_rows[static_cast<std::size_t>(row)].selected;
    const bool now = mark == Mark::Toggle ? !selected : mark == Mark::Select;
    // The count changes only when a flag changes, so repeated marks leave it exact.
    if (now != selected) m_selectedCount += now ? 1 : -1;
    selected = now;
  }
  emit selectionFlagsChanged(first, last);
}

void PlayListModel::ClearSelection() {
  Announce();
  if (m_selectedCount == 0) return;
  MarkRows(0, Count() - 1, Mark::Deselect);
}

std::vector<bool> PlayListModel::SelectionFlags(int first, int last) const {
  std::vector<bool> flags;
  // Returns one flag per existing row in the range, or nothing when there are none.
  for (int row = std::max(first, 0); row <= last && row < Count(); ++row) {
    flags.push_back(m_rows[static_cast<std::size_t>(row)].selected);
  }
  return flags;
}

void PlayListModel::RestoreSelectionFlags(int first, const std::vector<bool>& flags) {
  // Flags past the last row are dropped. With first 3, four flags and five rows, only rows 3 and 4
  // are restored.
  const int last = std::min(first + static_cast<int>(flags.size()), Count()) - 1;
  if (first < 0 || first > last) return;
  for (int row = first; row <= last; ++row) {
    bool& selected = m_rows[static_cast<std::size_t>(row)].selected;
    const bool now = flags[static_cast<std::size_t>(row - first)];
    if (now != selected) m_selectedCount += now ? 1 : -1;
    selected = now;
  }
  emit selectionFlagsChanged(first, last);
}
