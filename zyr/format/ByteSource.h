#pragma once

#include <cstddef>
#include <cstdint>

namespace zyr {

// Random-access bytes a reader takes a file from. readAt may be called from
// several threads at once.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` with `count` bytes from `offset`; false when they are not all there.
  virtual bool readAt(std::uint64_t offset, void* out, std::size_t count) const = 0;
};

}  // namespace zyr
