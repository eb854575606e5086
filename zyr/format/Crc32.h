#pragma once

#include <cstddef>
#include <cstdint>

namespace zyr {

// CRC-32 (IEEE 802.3, reflected, as in zip and PNG). Pass the previous result
// as `crc` to continue over several pieces.
std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace zyr
