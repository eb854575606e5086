#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// The variable-length LZW of GIF image data, fed sub-block by sub-block.
// Decoded pixel indices go to a callback a string at a time, so no buffer
// grows with the frame: a stream that inflates without end costs nothing
// but the time to read it.
class LzwDecoder {
 public:
  // Gets each decoded run of indices; returns false once it wants no more.
  using Output = std::function<bool(const std::uint8_t* indices, std::size_t count)>;

  // False when the minimum code size is unusable.
  bool start(int minimumCodeSize);
  // Decodes `size` more bytes of the code stream. False on a code that
  // refers to no string (damaged data); stops quietly at the end code or
  // when the output wants no more.
  bool feed(const std::uint8_t* data, std::size_t size, const Output& output);

 private:
  enum class Step { Go, Stop, Bad };

  void reset();
  Step take(int code, const Output& output);
  Step write(int code, const Output& output);

  static constexpr int kMaxCodes = 4096;

  int m_minimumSize = 0;
  int m_clear = 0;
  int m_codeSize = 0;
  int m_next = 0;
  int m_previous = -1;
  bool m_done = false;
  std::uint32_t m_bits = 0;
  int m_bitCount = 0;
  std::array<std::uint16_t, kMaxCodes> m_prefix{};
  std::array<std::uint8_t, kMaxCodes> m_suffix{};
  std::array<std::uint8_t, kMaxCodes> m_first{};
  std::array<std::uint16_t, kMaxCodes> m_length{};
  std::array<std::uint8_t, kMaxCodes> m_string{};
};
