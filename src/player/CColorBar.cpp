#include "player/CColorBar.h"

CColorBar::CColorBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CColorBar"));
}
