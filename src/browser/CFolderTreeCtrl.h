#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QIcon>
#include <QString>
#include <QTreeWidget>

// The folder tree: the system's top-level folders, their folders and, below
// each folder, its ZYR files. It is filled lazily: a folder is read when it
// is expanded and forgotten when it is collapsed; an unread folder holds one
// placeholder child with empty text so that it shows an expand button.
//
// Every real item keeps the raw bytes of its name (a top-level item: its
// whole path) under NameBytesRole. Paths are rebuilt from those bytes, so
// they name the real file even when a name is not valid UTF-8; the item text
// is only a readable form of the name. Placeholders carry no bytes.
class CFolderTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int NameBytesRole = Qt::UserRole;
  static constexpr int IconKindRole = Qt::UserRole + 1;

  explicit CFolderTreeCtrl(QWidget* parent = nullptr);
  ~CFolderTreeCtrl() override;

  // Clears the tree and fills its top level. With an empty root path: the
  // system's top-level folders, each with a placeholder when it has
  // something to show. Otherwise one item for the root path, read at once.
  // False, with m_strLastError set, when the icons or the top-level folders
  // cannot be had.
  bool DisplayTree(const QString& rootPath, bool showFiles);

  // The item's full path ("/", "/home/ann", "/etc/fonts"), as text that
  // localpath::toBytes turns into the real bytes; empty for a null item.
  QString GetItemPath(const QTreeWidgetItem* item) const;

  static QString LastPathComponent(const QString& path);
  static void SortStrings(QByteArrayList& strings);

  bool m_bShowFiles = false;
  QString m_strLastError;  // kept for inspection, never shown
  QString m_strRootPath;   // empty in the mode that shows the top-level folders

 signals:
  // The selected item changed (null: none is selected), by the user or the
  // program; not when the tree drops items itself while it re-reads or
  // forgets a folder. The current item alone moving (as it does when the
  // tree first gets the focus) is no selection.
  void SelChanged(QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The few icons every item shares; an item's "selected image" is the
  // Selected mode of its icon (the open folder for folders).
  struct SystemImageList {
    QIcon drive;
    QIcon folder;
    QIcon file;
  };
  enum IconKind { DriveIcon, FolderIcon, FileIcon };

  bool InitSystemImageList();
  void LoadIconsAfterFirstPaint();
  void ApplyIcons(QTreeWidgetItem* parent);
  const QIcon& IconOf(IconKind kind) const;
  bool FillDrives();
  QTreeWidgetItem* InsertPathItem(QTreeWidgetItem* parent, const QString& path);
  bool HasChildren(const QString& path) const;
  void FillChildren(QTreeWidgetItem* item, const QString& path);
  void OnItemExpanded(QTreeWidgetItem* item, bool expanded);

  QByteArray ItemPathBytes(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* NewItem(const QByteArray& nameBytes, IconKind kind) const;
  static QTreeWidgetItem* NewPlaceholder();
  void DeleteChildren(QTreeWidgetItem* item);
  void OnSelectionChanged();

  SystemImageList m_imlSystem;
  bool m_iconsLoaded = false;
  int m_nRefilling = 0;  // > 0 while the tree itself drops or adds items
};
