/*
 * Tallies frames by a text description of how their pixels are stored. countEncodings reads each
 * frame head through the Reader and adds one to the map entry that describeEncoding names.
 */
#include "zyr/format/EncodingCensus.h"

namespace zyr {

std::string describeEncoding(std::uint8_t encoding, const PixelCoding& coding, bool empty) {
  // A frame with no rectangles counts as unchanged, whatever its encoding byte says.
  if (empty) return "unchanged";
  if (encoding == kEncodingZstdBgra) return "BGRA (1.0)";
  if (encoding == kEncodingZstdBgraRowDelta) return "row delta (1.0)";
  // Coded frames get a base name, then flag suffixes in fixed order. For example, indexed 4 bits
  // with keep and reference gives "indexed 4-bit, keep, reference".
  std::string text = coding.indexed() ? "indexed " + std::to_string(coding.bits) + "-bit" : std::string("BGRA");
  if (coding.has(kCodingRowFilters)) text += ", row filters";
  if (coding.has(kCodingRuns)) text += ", runs";
  if (coding.has(kCodingKeep)) text += ", keep";
  if (coding.has(kCodingReference)) text += ", reference";
  return text;
}

Status countEncodings(const Reader& reader, std::map<std::string, std::uint32_t>& counts) {
  FrameScratch scratch;
  for (std::uint32_t i = 0; i < reader.frameCount(); ++i) {
    Status status = reader.readFrameHead(i, scratch);
    if (!status) return status;
    // The map is only added to, so counts from an earlier call or from frames before a failure
    // remain.
    ++counts[describeEncoding(scratch.encoding, scratch.coding, scratch.rects.empty())];
  }
  return Status::ok();
}

}  // namespace zyr
