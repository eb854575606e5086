#include "app/CFullScreenWnd.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

CFullScreenWnd::CFullScreenWnd(QWidget* pane, QScreen* screen, QWidget* owner)
    : QWidget(owner, Qt::Window), m_pane(pane), m_splitter(qobject_cast<QSplitter*>(pane->parentWidget())) {
  setObjectName(QStringLiteral("CFullScreenWnd"));
  setWindowTitle(owner ? owner->windowTitle() : QString());
  setAccessibleName(QString::fromUtf8("全画面表示"));
  setAttribute(Qt::WA_QuitOnClose, false);
  if (m_splitter) {
    m_index = m_splitter->indexOf(pane);
    m_sizes = m_splitter->sizes();
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane);
  pane->show();
  if (screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  showFullScreen();
  activateWindow();
  pane->setFocus(Qt::OtherFocusReason);
}

CFullScreenWnd::~CFullScreenWnd() { GiveBack(); }

void CFullScreenWnd::GiveBack() {
  hide();
  if (!m_pane || !m_splitter) return;
  m_splitter->insertWidget(m_index, m_pane);
  m_splitter->setSizes(m_sizes);
  m_pane->show();
  m_pane = nullptr;
}

void CFullScreenWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit leaveRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CFullScreenWnd::closeEvent(QCloseEvent* event) {
  // Closing the full screen leaves it; the program goes on.
  event->ignore();
  emit leaveRequested();
}
