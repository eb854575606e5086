#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "TreeFixture.h"
#include "playlist/EntryKeySet.h"

namespace {

PlayListEntry keyEntry(unsigned name, unsigned folder) {
  return makeEntry(QStringLiteral("%1.ZYR").arg(name).toStdString(),
                   QStringLiteral("/f%1/").arg(folder).toStdString());
}

}  // namespace

// Inserts and erases at random, far past several growths, and checks every
// answer against an ordered set of the same keys: erasing from a run of
// neighbouring slots must never hide a key that is still there.
TEST(EntryKeySet, AgreesWithASetOfKeysThroughInsertsAndErases) {
  std::mt19937 random(7);
  std::vector<std::unique_ptr<PlayListEntry>> live;
  std::set<std::pair<std::string, std::string>> expected;
  EntryKeySet keys;
  for (int step = 0; step < 20000; ++step) {
    const bool erase = !live.empty() && random() % 3 == 0;
    if (erase) {
      const std::size_t victim = random() % live.size();
      expected.erase(
          {std::string(EntryName(*live[victim])), std::string(EntryFolder(*live[victim]))});
      keys.Erase(live[victim].get());
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
      continue;
    }
    // Few distinct keys, so that duplicates and long probe runs are common.
    auto entry = std::make_unique<PlayListEntry>(keyEntry(random() % 700, random() % 3));
    const bool isNew =
        expected.insert({std::string(EntryName(*entry)), std::string(EntryFolder(*entry))}).second;
    ASSERT_EQ(keys.Insert(entry.get()), isNew) << step;
    if (isNew) live.push_back(std::move(entry));
  }
  EXPECT_EQ(keys.Size(), expected.size());
  for (unsigned name = 0; name < 700; ++name) {
    for (unsigned folder = 0; folder < 3; ++folder) {
      const PlayListEntry probe = keyEntry(name, folder);
      EXPECT_EQ(keys.Contains(probe), expected.contains({std::string(EntryName(probe)),
                                                         std::string(EntryFolder(probe))}));
    }
  }
}
