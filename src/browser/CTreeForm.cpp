#include "browser/CTreeForm.h"

CTreeForm::CTreeForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CTreeForm"));
}
