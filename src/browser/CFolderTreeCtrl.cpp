#include "browser/CFolderTreeCtrl.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFileIconProvider>
#include <QPixmap>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>

#include "browser/LocalFolder.h"
#include "browser/RootPaths.h"
#include "common/LocalPath.h"

namespace {

const char* const kNoImageListText = "Cannot retrieve the Handle of SystemImageList!";
const char* const kNoDrivesText = "Error Getting Logical DriveStrings!";
const char* const kNoFileInfoText = "Error Gettting SystemFileInfo!";

constexpr int kIconSizes[] = {16, 32};

// Marks the tree as changing its own items for the guard's lifetime.
class RefillGuard {
 public:
  explicit RefillGuard(int& counter) : m_counter(counter) { ++m_counter; }
  ~RefillGuard() { --m_counter; }
  RefillGuard(const RefillGuard&) = delete;
  RefillGuard& operator=(const RefillGuard&) = delete;

 private:
  int& m_counter;
};

// The wait cursor and no repainting while a folder's children go in.
class BusyInserting {
 public:
  explicit BusyInserting(QWidget* widget) : m_widget(widget) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_widget->setUpdatesEnabled(false);
  }
  ~BusyInserting() {
    m_widget->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  }
  BusyInserting(const BusyInserting&) = delete;
  BusyInserting& operator=(const BusyInserting&) = delete;

 private:
  QWidget* m_widget;
};

// The closed folder normally, the open folder while the item is selected.
QIcon folderIcon(const QFileIconProvider& provider) {
  const QIcon folder = provider.icon(QAbstractFileIconProvider::Folder);
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addPixmap(folder.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Normal);
    icon.addPixmap(folder.pixmap(size, QIcon::Normal, QIcon::On), QIcon::Selected);
  }
  return icon;
}

bool isBelow(const QTreeWidgetItem* candidate, const QTreeWidgetItem* folder) {
  for (; candidate; candidate = candidate->parent()) {
    if (candidate->parent() == folder) return true;
  }
  return false;
}

// False when the path cannot be looked at (gone, no access to its folder).
bool lookUp(const QByteArray& path, bool& isFolder) {
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) return false;
  isFolder = S_ISDIR(status.st_mode);
  return true;
}

}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);  // all rows are icon and one line of text
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  header()->setMinimumSectionSize(1);  // a set minimum spares measuring every fallback font
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  // The hidden header's own size would be measured in a bold font, loaded
  // for that alone; the names decide the column's width.
  headerItem()->setSizeHint(0, QSize(1, 1));
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
  connect(this, &QTreeWidget::itemSelectionChanged, this, &CFolderTreeCtrl::OnSelectionChanged);
}

CFolderTreeCtrl::~CFolderTreeCtrl() = default;

bool CFolderTreeCtrl::DisplayTree(const QString& rootPath, bool showFiles) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  {
    const RefillGuard guard(m_nRefilling);
    clear();
  }
  if (!m_iconsLoaded) {
    if (isVisible()) {
      if (!InitSystemImageList()) return false;
    } else {
      LoadIconsAfterFirstPaint();
    }
  }
  m_bShowFiles = showFiles;
  if (rootPath.isEmpty()) {
    m_strRootPath.clear();  // before filling: top-level items then get the drive icon
    return FillDrives();
  }
  m_strRootPath = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
  if (QTreeWidgetItem* item = InsertPathItem(nullptr, m_strRootPath)) FillChildren(item, rootPath);
  return true;
}

bool CFolderTreeCtrl::InitSystemImageList() {
  const QFileIconProvider provider;
  m_imlSystem.drive = provider.icon(QAbstractFileIconProvider::Drive);
  m_imlSystem.folder = folderIcon(provider);
  m_imlSystem.file = provider.icon(QAbstractFileIconProvider::File);
  if (m_imlSystem.drive.isNull() || m_imlSystem.folder.isNull() || m_imlSystem.file.isNull()) {
    m_strLastError = QString::fromLatin1(kNoImageListText);
    return false;
  }
  m_iconsLoaded = true;
  return true;
}

// Asking the platform for its icons means searching the icon theme, which
// costs more than building the rest of the window: a tree filled before the
// window first shows gets its icons right after that first paint.
void CFolderTreeCtrl::LoadIconsAfterFirstPaint() {
  QPixmap blank(16, 16);
  blank.fill(Qt::transparent);
  m_imlSystem = {QIcon(blank), QIcon(blank), QIcon(blank)};  // rows keep their height
  viewport()->installEventFilter(this);
}

bool CFolderTreeCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::Paint) {
    viewport()->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
      if (InitSystemImageList()) ApplyIcons(invisibleRootItem());
    });
  }
  return QTreeWidget::eventFilter(watched, event);
}

void CFolderTreeCtrl::ApplyIcons(QTreeWidgetItem* parent) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QTreeWidgetItem* item = parent->child(i);
    const QVariant kind = item->data(0, IconKindRole);
    if (kind.isValid()) item->setIcon(0, IconOf(static_cast<IconKind>(kind.toInt())));
    ApplyIcons(item);
  }
}

const QIcon& CFolderTreeCtrl::IconOf(IconKind kind) const {
  switch (kind) {
    case DriveIcon:
      return m_imlSystem.drive;
    case FolderIcon:
      return m_imlSystem.folder;
    case FileIcon:
      break;
  }
  return m_imlSystem.file;
}

bool CFolderTreeCtrl::FillDrives() {
  const RefillGuard guard(m_nRefilling);
  clear();
  const QByteArrayList roots = rootpaths::forThisSystem();
  if (roots.isEmpty()) {
    m_strLastError = QString::fromLatin1(kNoDrivesText);
    return false;
  }
  for (const QByteArray& root : roots) {
    const QString path = localpath::fromBytes(root);
    QTreeWidgetItem* item = InsertPathItem(nullptr, path);
    if (item && HasChildren(path)) item->addChild(NewPlaceholder());
  }
  return true;
}

QTreeWidgetItem* CFolderTreeCtrl::InsertPathItem(QTreeWidgetItem* parent, const QString& path) {
  // Every trailing "/" goes, but the root stays "/".
  QByteArray itemPath = localpath::toBytes(path);
  while (itemPath.size() > 1 && itemPath.endsWith('/')) itemPath.chop(1);
  bool isFolder = false;
  if (itemPath.isEmpty() || !lookUp(itemPath, isFolder)) {
    m_strLastError = QString::fromLatin1(kNoFileInfoText);
    return nullptr;
  }
  const bool topLevel = parent == nullptr;
  const IconKind kind = (topLevel && m_strRootPath.isEmpty()) ? DriveIcon
                        : isFolder                            ? FolderIcon
                                                              : FileIcon;
  QTreeWidgetItem* item = NewItem(topLevel ? itemPath : localpath::lastComponent(itemPath), kind);
  if (topLevel) {
    addTopLevelItem(item);
  } else {
    parent->addChild(item);
  }
  return item;
}

bool CFolderTreeCtrl::HasChildren(const QString& path) const {
  return LocalFolder(localpath::toBytes(path)).hasChildren(m_bShowFiles);
}

void CFolderTreeCtrl::FillChildren(QTreeWidgetItem* item, const QString& path) {
  const LocalFolder folder(localpath::toBytes(path));
  if (!folder.isOpen()) return;
  LocalFolder::Listing listing = folder.list(m_bShowFiles);
  // The names share their folder, so they sort as their full paths would.
  SortStrings(listing.folders);
  SortStrings(listing.files);

  const BusyInserting busy(this);
  const RefillGuard guard(m_nRefilling);
  QList<QTreeWidgetItem*> children;
  children.reserve(listing.folders.size() + listing.files.size());
  for (const QByteArray& name : std::as_const(listing.folders)) {
    QTreeWidgetItem* child = NewItem(name, FolderIcon);
    if (LocalFolder(folder, name).hasChildren(m_bShowFiles)) child->addChild(NewPlaceholder());
    children.append(child);
  }
  if (m_bShowFiles) {
    for (const QByteArray& name : std::as_const(listing.files)) {
      children.append(NewItem(name, FileIcon));
    }
  }
  item->addChildren(children);
}

void CFolderTreeCtrl::OnItemExpanded(QTreeWidgetItem* item, bool expanded) {
  DeleteChildren(item);
  if (expanded) {
    FillChildren(item, GetItemPath(item));
  } else {
    const RefillGuard guard(m_nRefilling);
    item->addChild(NewPlaceholder());
  }
}

void CFolderTreeCtrl::keyPressEvent(QKeyEvent* event) {
  // "*" would open every folder below, reading each as it opens: through a
  // link that leads back up, or below "/", that never ends. Open one level.
  if (event->key() == Qt::Key_Asterisk) {
    if (QTreeWidgetItem* item = currentItem()) expandItem(item);
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CFolderTreeCtrl::DeleteChildren(QTreeWidgetItem* item) {
  const RefillGuard guard(m_nRefilling);
  // The selected or current item may be among them: leave nothing selected
  // rather than let the selection wander to a neighbour the user never chose.
  if (isBelow(currentItem(), item) || isBelow(selectedItems().value(0), item)) {
    setCurrentItem(nullptr);
  }
  const QList<QTreeWidgetItem*> children = item->takeChildren();
  qDeleteAll(children);
}

void CFolderTreeCtrl::OnSelectionChanged() {
  if (m_nRefilling == 0) emit SelChanged(selectedItems().value(0));
}

QString CFolderTreeCtrl::GetItemPath(const QTreeWidgetItem* item) const {
  return item ? localpath::fromBytes(ItemPathBytes(item)) : QString();
}

QByteArray CFolderTreeCtrl::ItemPathBytes(const QTreeWidgetItem* item) const {
  QByteArrayList names;
  for (; item; item = item->parent()) {
    names.prepend(item->data(0, NameBytesRole).toByteArray());
  }
  QByteArray path = names.takeFirst();
  for (const QByteArray& name : std::as_const(names)) {
    if (!name.isEmpty()) path = localpath::childPath(path, name);
  }
  return path;
}

QString CFolderTreeCtrl::LastPathComponent(const QString& path) {
  return localpath::fromBytes(localpath::lastComponent(localpath::toBytes(path)));
}

void CFolderTreeCtrl::SortStrings(QByteArrayList& strings) { localpath::sortNoCase(strings); }

QTreeWidgetItem* CFolderTreeCtrl::NewItem(const QByteArray& nameBytes, IconKind kind) const {
  auto* item = new QTreeWidgetItem;
  item->setText(0, localpath::displayText(nameBytes));
  item->setIcon(0, IconOf(kind));
  item->setData(0, IconKindRole, kind);
  item->setData(0, NameBytesRole, nameBytes);
  return item;
}

QTreeWidgetItem* CFolderTreeCtrl::NewPlaceholder() { return new QTreeWidgetItem; }
