/*
 * Gives the extension buttons of the toolbar and menu bar icons from res::toolBarIcon. They are
 * loaded on first request and cached in mutable members, because standardIcon is const. Every
 * other standard icon comes from the proxied style.
 */
#include "app/CViewerStyle.h"

#include "resources/AppIcon.h"

// No base style given: Qt picks the one the user or the desktop asks for.
CViewerStyle::CViewerStyle() : QProxyStyle(nullptr) {}

QIcon CViewerStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
  switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
      // A null icon means not loaded yet. A null result is asked for again next time.
      if (m_horizontalExtension.isNull()) {
        m_horizontalExtension = res::toolBarIcon(QLatin1StringView("extension-h"));
      }
      return m_horizontalExtension;
    case SP_ToolBarVerticalExtensionButton:
      if (m_verticalExtension.isNull()) {
        m_verticalExtension = res::toolBarIcon(QLatin1StringView("extension-v"));
      }
      return m_verticalExtension;
    default:
      return QProxyStyle::standardIcon(standardIcon, option, widget);
  }
}
