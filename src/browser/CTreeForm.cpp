/*
 * Builds the folder pane. The constructor creates the tree and fills it with the system's
 * top-level folders, files shown. The pane keeps the tree at its own size and records the path of
 * each selection; a double-click then emits that path.
 */
#include "browser/CTreeForm.h"

#include <QResizeEvent>

#include "browser/CFolderTreeCtrl.h"

namespace {

// What a screen reader calls the tree.
constexpr const char* kTreeName = "フォルダ";

}  // namespace

CTreeForm::CTreeForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CTreeForm"));
  Create();
}

void CTreeForm::Create() {
  m_wndTree = new CFolderTreeCtrl(this);
  m_wndTree->setObjectName(QStringLiteral("IDC_FOLDER_TREE"));
  m_wndTree->setProperty("commandId", IDC_FOLDER_TREE);
  m_wndTree->setGeometry(0, 0, width(), height());
  m_wndTree->setAccessibleName(QString::fromUtf8(kTreeName));
  // Focus given to the pane goes to the tree.
  setFocusProxy(m_wndTree);
  connect(m_wndTree, &CFolderTreeCtrl::SelChanged, this, &CTreeForm::OnSelChanged);
  connect(m_wndTree, &QAbstractItemView::doubleClicked, this, &CTreeForm::OnTreeDblClk);
  // A failure leaves the tree empty; the tree keeps the reason.
  m_wndTree->DisplayTree(QString(), true);
}

void CTreeForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  OnSize();
}

void CTreeForm::OnSize() {
  if (m_wndTree) m_wndTree->resize(size());
}

void CTreeForm::OnSelChanged(QTreeWidgetItem* item) {
  // A null item, meaning nothing is selected, leaves an empty path.
  m_strSelectedPath = m_wndTree->GetItemPath(item);
}

void CTreeForm::OnTreeDblClk() {
  // Sends the last selected path, which may be empty or belong to an item that is gone.
  emit addToListRequested(QString(m_strSelectedPath));
}
