// List-file speed on the offscreen platform with a real main frame: reading
// a list file of 100,000 records into an empty play list, and writing the
// play list's 100,000 rows back to a list file (median of 3 rounds each).
// Usage: list_file_bench [records]
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchFrame.h"
#include "BenchReport.h"
#include "app/CViewerApp.h"
#include "listfile/ListFile.h"
#include "playlist/CListForm.h"

namespace {

// Builds count entries with hexadecimal names from a fixed-seed linear congruential sequence, so
// every run writes the same list. The row index in each name keeps names distinct, and the folders
// cycle through 1,000 names.
std::vector<PlayListEntry> makeEntries(int count) {
  std::vector<PlayListEntry> entries(static_cast<std::size_t>(count));
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    char name[32];
    char folder[64];
    std::snprintf(name, sizeof name, "%08x-%d.ZYR", seed, i);
    std::snprintf(folder, sizeof folder, "/home/ann/anime/d%d/", i % 1000);
    MakeFileEntry(folder, name, {20240102, 30405}, {212, 208, 200},
                  &entries[static_cast<std::size_t>(i)]);
  }
  return entries;
}

double timeSeconds(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const BenchEnvironment environment;
  CViewerApp app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;

  QTemporaryDir dir;
  const QString source = dir.filePath("source.orbl");
  const QString saved = dir.filePath("saved.orbl");
  const std::vector<PlayListEntry> entries = makeEntries(count);
  std::vector<const PlayListEntry*> pointers;
  // listfile::write takes pointers. entries lives until main returns, so the pointers stay valid
  // throughout.
  for (const PlayListEntry& entry : entries) pointers.push_back(&entry);
  if (!listfile::write(source, pointers)) {
    std::fprintf(stderr, "could not write the list file\n");
    return 1;
  }

  BenchFrame window;
  if (!window.Create()) return 1;
  CPelmoraDoc& document = window.document;
  CListForm& list = *window.frame.m_pListForm;

  std::vector<double> reads;
  std::vector<double> writes;
  for (int round = 0; round < 3; ++round) {
    // Deleting from the last row down keeps the indexes still to be deleted valid. Each round then
    // reads into an empty list.
    for (int row = list.GetItemCount() - 1; row >= 0; --row) list.DeleteEntry(row);
    QCoreApplication::processEvents();
    reads.push_back(timeSeconds([&] {
      document.ReadListFile(source);
      QCoreApplication::processEvents();  // the view takes the rows in
    }));
    if (list.GetItemCount() != count) {
      std::fprintf(stderr, "read gave %d rows, expected %d\n", list.GetItemCount(), count);
      return 1;
    }
    bool written = true;
    writes.push_back(timeSeconds([&] { written = document.WriteListFile(saved, list); }));
    // Both files hold the same entries, so a saved file whose size differs from the source shows a
    // lost or altered record.
    if (!written || QFileInfo(saved).size() != QFileInfo(source).size()) {
      std::fprintf(stderr, "the play list was not written whole\n");
      return 1;
    }
  }
  // The median of three values is the middle one after sorting.
  const double read = median(reads);
  const double write = median(writes);
  std::printf("list file of %d records (%lld bytes): read %.3f s, write %.3f s (median of 3)\n",
              count, static_cast<long long>(QFileInfo(source).size()), read, write);
  // Throughput in records per second. For example, 100,000 records read in 0.5 s gives 200,000,
  // which meets the target of 100,000.
  reportFigure("list-file read into an empty play list", count / read, "records/s", ">= 100000",
               count / read >= 100000);
  // Writing must be ten times as fast as reading.
  reportFigure("list-file write of the play list", count / write, "records/s", ">= 1000000",
               count / write >= 1000000);
  return 0;
}
