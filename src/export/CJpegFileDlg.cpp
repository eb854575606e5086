#include "export/CJpegFileDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>

#include "export/CJpegQualityPanel.h"

CJpegFileDlg::CJpegFileDlg(bool bOpenFileDialog, const QString& defaultExtension,
                           const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent, QString(), fileName, filter) {
  // Qt's own dialog: the desktop's native one cannot hold the panel.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setDefaultSuffix(defaultExtension);
  if (!fileName.isEmpty()) selectFile(fileName);
}

void CJpegFileDlg::setVisible(bool visible) {
  if (visible && !m_pQualityPanel) OnInitDialog();
  QFileDialog::setVisible(visible);
}

void CJpegFileDlg::accept() {
  const QStringList chosen = selectedFiles();
  const QFileInfo file(chosen.value(0));
  if (m_bPathMustExist && !chosen.isEmpty() && !file.isDir() && !file.dir().exists()) {
    // Qt's own text for a folder that is not there, in Qt's translation.
    QMessageBox::warning(this, windowTitle(),
                         QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                         "correct directory name was given.")
                             .arg(file.path()));
    return;
  }
  QFileDialog::accept();
}

void CJpegFileDlg::done(int result) {
  OnDestroy();
  QFileDialog::done(result);
}

// Builds the panel for this run in the row below the file-type label and combo.
void CJpegFileDlg::OnInitDialog() {
  m_pQualityPanel = new CJpegQualityPanel(this);
  auto* grid = qobject_cast<QGridLayout*>(layout());
  const int typeIndex = grid ? grid->indexOf(findChild<QLabel*>(QStringLiteral("fileTypeLabel"))) : -1;
  if (typeIndex >= 0) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(typeIndex, &row, &column, &rowSpan, &columnSpan);
    grid->addWidget(m_pQualityPanel, row + rowSpan, column, 1, 2);
    // Tab goes from the file type on to the quality, as the rows stand.
    if (auto* typeCombo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      setTabOrder(typeCombo, m_pQualityPanel->m_sliderQuality);
    }
  } else {
    layout()->addWidget(m_pQualityPanel);
  }
  // A dialog not yet sized by hand takes its layout's size when shown; a sized one grows.
  m_nAddedHeight = 0;
  if (testAttribute(Qt::WA_Resized)) {
    m_nAddedHeight = m_pQualityPanel->sizeHint().height() + (grid ? grid->verticalSpacing() : 0);
    resize(width(), height() + m_nAddedHeight);
  }
  m_pQualityPanel->SetQuality(m_nQuality);
}

// Takes the panel's value, however the dialog ends, and releases the panel.
void CJpegFileDlg::OnDestroy() {
  if (!m_pQualityPanel) return;
  m_nQuality = m_pQualityPanel->m_nQuality;
  // Later, not at once: the dialog may be ending inside a key event of the panel's slider.
  m_pQualityPanel->hide();
  layout()->removeWidget(m_pQualityPanel);
  m_pQualityPanel->deleteLater();
  m_pQualityPanel = nullptr;
  if (m_nAddedHeight > 0) resize(width(), height() - m_nAddedHeight);
  m_nAddedHeight = 0;
}
