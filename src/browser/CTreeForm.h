#pragma once

#include <QString>
#include <QWidget>

class CFolderTreeCtrl;
class QTreeWidgetItem;

// The folder pane: the folder tree fills it, and it remembers the path of
// the item selected last, which a double-click (and the Add command of the
// window) asks to add to the play list.
class CTreeForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int IDC_FOLDER_TREE = 2001;

  explicit CTreeForm(QWidget* parent = nullptr);

  CFolderTreeCtrl* m_wndTree = nullptr;
  // The path of the item selected last; kept after that item is gone (its
  // folder collapsed) until the next selection.
  QString m_strSelectedPath;

 signals:
  // A double-click asks for the selected item's ZYR files in the play list.
  void addToListRequested(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Create();
  void OnSize();
  void OnSelChanged(QTreeWidgetItem* item);
  void OnTreeDblClk();
};
