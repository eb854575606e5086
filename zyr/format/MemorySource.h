#pragma once

#include <vector>

#include "zyr/format/ByteSource.h"

namespace zyr {

// A file held in memory (a download, a fuzzer input, a test's bytes).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  MemorySource(const void* data, std::size_t size)
      : m_bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

  std::uint64_t size() const override { return m_bytes.size(); }
  bool readAt(std::uint64_t offset, void* out, std::size_t count) const override;

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace zyr
