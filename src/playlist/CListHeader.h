#pragma once

#include <QHeaderView>

// The play list's column header. Its sections are measured in the header's
// own font: they are never drawn bold here (sections are not highlighted),
// and QHeaderView's measurement in bold loads a second font for nothing.
class CListHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit CListHeader(QWidget* parent = nullptr);

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override;
};
