#include "playlist/CListForm.h"

CListForm::CListForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CListForm"));
}
