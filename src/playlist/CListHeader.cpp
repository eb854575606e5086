/*
 * Measures one header section. A size the model gives under SizeHintRole wins; otherwise the style
 * measures the title in the header's own font, with room added for a sort arrow when one is shown.
 */
#include "playlist/CListHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

CListHeader::CListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);  // as a tree view's own header
}

QSize CListHeader::sectionSizeFromContents(int logicalIndex) const {
  // Without a model there is nothing to measure, and an empty size results.
  if (!model()) return {};
  const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
  if (hint.isValid()) return hint.toSize();
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.section = logicalIndex;
  option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
  QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  if (isSortIndicatorShown()) {
    // The arrow gets a square as wide as the section is high, plus the header margin. For example,
    // height 20 and margin 4 add 24 pixels.
    size.rwidth() += size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
  }
  return size;
}
