#pragma once

#include <QProxyStyle>

// The platform's style, with Pelmora's own images for the overflow buttons of
// the menu bar and the toolbar. The style's built-in ones are read by format
// guessing, which loads every image-format plugin while the window is built.
class CViewerStyle : public QProxyStyle {
  Q_OBJECT

 public:
  CViewerStyle();

  QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                     const QWidget* widget) const override;

 private:
  mutable QIcon m_horizontalExtension;
  mutable QIcon m_verticalExtension;
};
