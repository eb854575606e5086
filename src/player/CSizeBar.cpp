#include "player/CSizeBar.h"

#include <QLabel>

#include "player/DialogLayout.h"
#include "player/PlayerLayout.h"

namespace {

// The bar's template in dialog units and the label's place in it.
const QSize kTemplateUnits(48, 13);
const QRect kLabelUnits(0, 2, 48, 8);
// What a screen reader calls the label; its description is the size shown.
constexpr const char* kLabelName = "プレーヤーのサイズ";

}  // namespace

CSizeBar::CSizeBar(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {
  setObjectName(QStringLiteral("CSizeBar"));
  m_label->setObjectName(QStringLiteral("m_strSize"));
  m_label->setProperty("controlId", IDC_SIZE_LABEL);
  m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_label->setAccessibleName(QString::fromUtf8(kLabelName));
  UpdateData(false);
}

void CSizeBar::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) {
    m_strSize = m_label->text();
  } else {
    m_label->setText(m_strSize);
    m_label->setAccessibleDescription(m_strSize);
  }
}

void CSizeBar::ShowSize(int width, int height) {
  m_strSize = PlayerSizeText(width, height);
  UpdateData(false);
}

void CSizeBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_label->setGeometry(ScaleDialogRect(kLabelUnits, kTemplateUnits, size()));
}
