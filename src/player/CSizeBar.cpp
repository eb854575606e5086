#include "player/CSizeBar.h"

CSizeBar::CSizeBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CSizeBar"));
}
