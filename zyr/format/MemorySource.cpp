/*
 * Serves reads from a byte vector held in memory, refusing any range that runs past its end.
 */
#include "zyr/format/MemorySource.h"

#include <cstring>

namespace zyr {

bool MemorySource::readAt(std::uint64_t offset, void* out, std::size_t count) const {
  // Compared by subtraction, so offset plus count cannot wrap.
  if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
  if (count > 0) std::memcpy(out, m_bytes.data() + offset, count);
  return true;
}

}  // namespace zyr
