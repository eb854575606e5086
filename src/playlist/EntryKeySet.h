#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playlist/PlayListEntry.h"

// The name-and-folder keys of the listed entries, for the duplicate test.
// Open addressing with the hash kept beside each entry pointer, so that a
// lookup in a long list mostly touches one slot and no entry but a match.
class EntryKeySet {
 public:
  // Adds the entry's key; false when an entry with the same name and folder
  // (bytes, case-sensitive) is already in the set.
  bool Insert(const PlayListEntry* entry);
  bool Contains(const PlayListEntry& entry) const;
  // Removes this very entry (its memory must still be valid).
  void Erase(const PlayListEntry* entry);
  std::size_t Size() const { return m_count; }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    const PlayListEntry* entry = nullptr;  // null: free
  };

  static std::uint64_t HashOf(const PlayListEntry& entry);
  static bool SameKey(const PlayListEntry& first, const PlayListEntry& second);
  std::size_t Home(std::uint64_t hash) const { return hash & (m_slots.size() - 1); }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
  void Grow();
  void Place(const Slot& slot);

  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
};
