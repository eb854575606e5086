#pragma once

#include <QStringList>

class CListForm;

// The full path (folder and name) of every row, top row first.
QStringList rowPaths(const CListForm& list);
