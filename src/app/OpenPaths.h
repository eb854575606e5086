#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Paths that come in several at once: dropped on the window or named on the
// command line.
namespace openpaths {

// The local files among dropped URLs, in their order, as lossless text of
// their bytes (see localpath::fromBytes); other URLs are left out.
QStringList localPathsOf(const QList<QUrl>& urls);

// A list file by its name: it ends in ".orbl", any case.
bool isListFileName(const QString& path);

// Paths given together are a list file to open when a single list file is
// given; otherwise each one is added to the play list in turn.
bool opensAsListFile(const QStringList& paths);

}  // namespace openpaths
