#include "player/CZyrForm.h"

CZyrForm::CZyrForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CZyrForm"));
}
