#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zyr {

// An allocator whose resize() leaves new bytes as they come: buffers that
// are written whole right after growing need not be cleared first.
template <class T>
class UninitialisedAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Pixel buffers the decoder refills every frame.
using Bytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Makes `bytes` hold n bytes whose old contents do not matter: a buffer
// that must grow is let go first, so the old and the new one never take
// memory together.
inline void resizeDiscarding(Bytes& bytes, std::size_t n) {
  if (bytes.capacity() < n) Bytes().swap(bytes);
  bytes.resize(n);
}

}  // namespace zyr
