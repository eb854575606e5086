/*
 * Computes CRC-32 from a 256-entry table built at compile time. crc32 does one table lookup per
 * byte.
 */
#include "zyr/format/Crc32.h"

#include <array>

namespace zyr {
namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight shift-and-xor steps, one for each bit, give the table entry for the byte value n.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Inverting on the way in and out lets a passed-back result continue a run; crc 0 starts from
  // all ones.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace zyr
