#include "export/CJpegQualityPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

CJpegQualityPanel::CJpegQualityPanel(QWidget* parent)
    : QWidget(parent),
      m_sliderQuality(new QSlider(Qt::Horizontal, this)),
      m_labelQuality(new QLabel(this)),
      m_strQualityLabel(QString::fromUtf8("JPEG 画質 : 50")) {
  m_sliderQuality->setRange(0, 100);
  m_sliderQuality->setObjectName(QStringLiteral("qualitySlider"));
  m_labelQuality->setObjectName(QStringLiteral("qualityLabel"));
  // Wide enough for the longest text, so the slider does not shift as the number changes.
  m_labelQuality->setMinimumWidth(
      m_labelQuality->fontMetrics().horizontalAdvance(QString::fromUtf8("JPEG 画質 ：100")) + 8);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_labelQuality);
  row->addWidget(m_sliderQuality, 1);
  // Every user movement (keys, wheel, clicks on the groove, dragging), not
  // the position set by SetQuality.
  connect(m_sliderQuality, &QSlider::actionTriggered, this, &CJpegQualityPanel::OnHScroll);
  connect(m_sliderQuality, &QSlider::sliderReleased, this, &CJpegQualityPanel::OnHScroll);
  UpdateLabel();
}

void CJpegQualityPanel::SetQuality(int q) {
  m_strQualityLabel = QString::asprintf("JPEG 画質 ：%3d", q);
  m_sliderQuality->setValue(q);
  UpdateLabel();
  m_nQuality = q;
}

void CJpegQualityPanel::OnHScroll() { SetQuality(m_sliderQuality->sliderPosition()); }

void CJpegQualityPanel::UpdateLabel() { m_labelQuality->setText(m_strQualityLabel); }
