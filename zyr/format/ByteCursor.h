/*
 * Reads and writes fixed-size little-endian fields over raw bytes. A reading cursor moves through
 * a range. Any read past the end returns zeros, jumps to the end and sets an overrun flag that
 * stays set. The appender grows a vector field by field.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zyr {

// Reads little-endian fields from a byte range. Reading past the end yields
// zeros and marks the cursor as overrun, so parsers check once at the end.
class ByteCursor {
 public:
  ByteCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  std::uint8_t u8() { return std::uint8_t(take(1)); }
  std::uint16_t u16() { return std::uint16_t(take(2)); }
  std::uint32_t u32() { return std::uint32_t(take(4)); }
  std::uint64_t u64() { return take(8); }
  template <class Array>
  bool tag(const Array& expected) { return bytesEqual(expected.data(), expected.size()); }
  void skip(std::size_t n) { advance(n); }

  std::size_t position() const { return m_pos; }
  std::size_t remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
  bool overrun() const { return m_overrun; }
  // Clamped, so it points inside the range or just past its end.
  const std::uint8_t* here() const { return m_data + (m_pos <= m_size ? m_pos : m_size); }

 private:
  bool advance(std::size_t n) {
    // A failed advance moves to the end, so every later read also fails and gives zeros.
    if (n > remaining()) {
      m_overrun = true;
      m_pos = m_size;
      return false;
    }
    m_pos += n;
    return true;
  }
  std::uint64_t take(int n) {
    const std::uint8_t* p = here();
    if (!advance(std::size_t(n))) return 0;
    std::uint64_t v = 0;
    // Assembles from the last byte down: the bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
  bool bytesEqual(const void* expected, std::size_t n) {
    const std::uint8_t* p = here();
    // The bytes are consumed whether or not they match.
    return advance(n) && std::memcmp(p, expected, n) == 0;
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  bool m_overrun = false;
};

// Appends little-endian fields to a byte vector.
class ByteAppender {
 public:
  explicit ByteAppender(std::vector<std::uint8_t>& out) : m_out(out) {}
  void u8(std::uint8_t v) { put(v, 1); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
  template <class Array>
  void bytes(const Array& a) { bytes(a.data(), a.size()); }
  void bytes(const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t old = m_out.size();
    m_out.resize(old + n);
    std::memcpy(m_out.data() + old, data, n);
  }

 private:
  void put(std::uint64_t v, int n) {
    std::uint8_t le[8];
    // Lowest byte first: 0x1234 as u16 appends 34 12.
    for (int i = 0; i < n; ++i) le[i] = std::uint8_t(v >> (8 * i));
    bytes(le, std::size_t(n));
  }
  std::vector<std::uint8_t>& m_out;
};

}  // namespace zyr
