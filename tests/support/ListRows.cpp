#include "support/ListRows.h"

#include "playlist/CListForm.h"
#include "playlist/PlayListEntry.h"

// Joins each row's folder and name, both read as UTF-8, with no separator added between them.
QStringList rowPaths(const CListForm& list) {
  QStringList paths;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const PlayListEntry* entry = list.GetEntry(row);
    paths << QString::fromUtf8(EntryFolder(*entry)) + QString::fromUtf8(EntryName(*entry));
  }
  return paths;
}
