/*
 * Keeps the entries' keys in a linear-probing table. Its size is a power of two, starting at 64
 * and doubling before the table would pass half full. Insert and Contains walk from the hash's
 * home slot until they reach a free slot, comparing the stored hash first and the name and folder
 * only on a hash match. Erase finds the slot by pointer and shifts later slots of the run back, so
 * a free slot never cuts a probe chain short.
 */
#include "playlist/EntryKeySet.h"

#include <functional>
#include <string_view>

namespace {

constexpr std::size_t kFirstSize = 64;

}  // namespace

std::uint64_t EntryKeySet::HashOf(const PlayListEntry& entry) {
  const std::uint64_t name = std::hash<std::string_view>()(EntryName(entry));
  const std::uint64_t folder = std::hash<std::string_view>()(EntryFolder(entry));
  // Mixes the name's hash in twice, shifted, so swapping name and folder gives a different value.
  return name ^ (folder + 0x9e3779b97f4a7c15ULL + (name << 6) + (name >> 2));
}

bool EntryKeySet::SameKey(const PlayListEntry& first, const PlayListEntry& second) {
  return EntryName(first) == EntryName(second) && EntryFolder(first) == EntryFolder(second);
}

bool EntryKeySet::Insert(const PlayListEntry* entry) {
  // Grows first, so at most half the slots are used. An empty set gets 64 slots; with 64 slots the
  // 32nd insert fits and the 33rd doubles the table to 128.
  if ((m_count + 1) * 2 > m_slots.size()) Grow();
  const std::uint64_t hash = HashOf(*entry);
  std::size_t slot = Home(hash);
  for (; m_slots[slot].entry; slot = Next(slot)) {
    if (m_slots[slot].hash == hash && SameKey(*m_slots[slot].entry, *entry)) return false;
  }
  m_slots[slot] = {hash, entry};
  ++m_count;
  return true;
}

bool EntryKeySet::Contains(const PlayListEntry& entry) const {
  if (m_count == 0) return false;
  const std::uint64_t hash = HashOf(entry);
  for (std::size_t slot = Home(hash); m_slots[slot].entry; slot = Next(slot)) {
    if (m_slots[slot].hash == hash && SameKey(*m_slots[slot].entry, entry)) return true;
  }
  return false;
}

void EntryKeySet::Erase(const PlayListEntry* entry) {
  if (m_count == 0) return;
  // Searches by pointer, not by key: the slot must hold this very entry.
  std::size_t hole = Home(HashOf(*entry));
  while (m_slots[hole].entry && m_slots[hole].entry != entry) hole = Next(hole);
  if (!m_slots[hole].entry) return;
  // Close the gap: move up every later slot of the run whose home does not
  // lie between the gap and itself, so that no lookup stops short of it.
  for (std::size_t slot = Next(hole); m_slots[slot].entry; slot = Next(slot)) {
    const std::size_t home = Home(m_slots[slot].hash);
    // A slot is left in place when its home lies cyclically in (hole, slot], since a lookup still
    // reaches it. The second form covers a run that wraps past the table's end.
    const bool reachable =
        hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
    if (reachable) continue;
    m_slots[hole] = m_slots[slot];
    hole = slot;
  }
  m_slots[hole] = Slot{};
  --m_count;
}

void EntryKeySet::Grow() {
  std::vector<Slot> old(m_slots.empty() ? kFirstSize : m_slots.size() * 2);
  // Every old entry is placed again, because homes depend on the table size.
  old.swap(m_slots);
  for (const Slot& slot : old) {
    if (slot.entry) Place(slot);
  }
}

void EntryKeySet::Place(const Slot& slot) {
  std::size_t place = Home(slot.hash);
  while (m_slots[place].entry) place = Next(place);
  m_slots[place] = slot;
}
