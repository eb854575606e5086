#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "zyr/format/Reader.h"

namespace zyr {

// How many frames of a file use each way of storing pixels, by a short
// description ("indexed 4-bit, keep, reference", "BGRA, row filters",
// "row delta (1.0)", "unchanged"). Reads every frame head, no pixel data.
Status countEncodings(const Reader& reader, std::map<std::string, std::uint32_t>& counts);

// The description of one frame's encoding.
std::string describeEncoding(std::uint8_t encoding, const PixelCoding& coding, bool empty);

}  // namespace zyr
