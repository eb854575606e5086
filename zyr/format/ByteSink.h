#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zyr/format/Status.h"

namespace zyr {

// Where a writer puts a file's bytes, in order; rewrite() changes bytes
// already written (the writer settles its header last).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status write(const void* data, std::size_t size) = 0;
  virtual Status rewrite(std::uint64_t offset, const void* data, std::size_t size) = 0;
};

// Collects the bytes in memory.
class MemorySink : public ByteSink {
 public:
  Status write(const void* data, std::size_t size) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
    return Status::ok();
  }
  Status rewrite(std::uint64_t offset, const void* data, std::size_t size) override {
    if (offset > m_bytes.size() || size > m_bytes.size() - offset) return Status::fail("rewrite past the end");
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::copy(p, p + size, m_bytes.begin() + std::ptrdiff_t(offset));
    return Status::ok();
  }
  std::vector<std::uint8_t>& bytes() { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace zyr
