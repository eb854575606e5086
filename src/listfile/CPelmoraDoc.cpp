#include "listfile/CPelmoraDoc.h"

#include "resources/CommandTable.h"

CPelmoraDoc::CPelmoraDoc(QObject* parent)
    : QObject(parent), m_title(QString::fromUtf8(res::kUntitled)) {}
