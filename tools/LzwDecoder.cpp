/*
 * Decodes the GIF LZW code stream as bytes arrive. start() sets up the literal codes, feed()
 * unpacks codes least significant bit first, and take() turns each code into a table string and
 * grows the table. write() rebuilds the string from the prefix chain and hands it to the callback.
 */
#include "tools/LzwDecoder.h"

bool LzwDecoder::start(int minimumCodeSize) {
  if (minimumCodeSize < 1 || minimumCodeSize > 11) return false;
  m_minimumSize = minimumCodeSize;
  // With minimum size 8: 256 is the clear code, 257 the end code, 258 the first free entry, and
  // codes start 9 bits wide.
  m_clear = 1 << minimumCodeSize;
  for (int i = 0; i < m_clear; ++i) {
    m_suffix[std::size_t(i)] = m_first[std::size_t(i)] = std::uint8_t(i);
    m_length[std::size_t(i)] = 1;
  }
  m_bits = 0;
  m_bitCount = 0;
  m_done = false;
  reset();
  return true;
}

void LzwDecoder::reset() {
  m_codeSize = m_minimumSize + 1;
  m_next = m_clear + 2;
  m_previous = -1;
}

bool LzwDecoder::feed(const std::uint8_t* data, std::size_t size, const Output& output) {
  for (std::size_t i = 0; i < size && !m_done; ++i) {
    // At most 11 bits remain before a byte is added, so the 32-bit buffer never overflows.
    m_bits |= std::uint32_t(data[i]) << m_bitCount;
    m_bitCount += 8;
    while (m_bitCount >= m_codeSize && !m_done) {
      const int code = int(m_bits & ((1u << m_codeSize) - 1));
      m_bits >>= m_codeSize;
      m_bitCount -= m_codeSize;
      const Step step = take(code, output);
      if (step == Step::Bad) return false;
      if (step == Step::Stop) m_done = true;
    }
  }
  return true;
}

LzwDecoder::Step LzwDecoder::take(int code, const Output& output) {
  if (code == m_clear) {
    reset();
    return Step::Go;
  }
  if (code == m_clear + 1) return Step::Stop;
  if (m_previous < 0) {
    // After a clear, the first code must be a literal; it adds no table entry.
    if (code > m_clear) return Step::Bad;
    m_previous = code;
    return write(code, output);
  }
  if (code > m_next || (code == m_next && m_next >= kMaxCodes)) return Step::Bad;
  const auto previous = std::size_t(m_previous);
  // A code not yet in the table (the KwKwK case) is the previous string
  // followed by its own first index.
  const std::uint8_t first = code == m_next ? m_first[previous] : m_first[std::size_t(code)];
  // The table stops growing at 4096 entries, and no string may exceed m_string's length. Reaching
  // 512 entries with 9-bit codes widens them to 10, up to 12.
  if (m_next < kMaxCodes && m_length[previous] < kMaxCodes - 1) {
    const auto added = std::size_t(m_next);
    m_prefix[added] = std::uint16_t(m_previous);
    m_suffix[added] = first;
    m_first[added] = m_first[previous];
    m_length[added] = std::uint16_t(m_length[previous] + 1);
    ++m_next;
    if (m_next == (1 << m_codeSize) && m_codeSize < 12) ++m_codeSize;
  }
  m_previous = code;
  return write(code, output);
}

LzwDecoder::Step LzwDecoder::write(int code, const Output& output) {
  const std::size_t length = m_length[std::size_t(code)];
  std::size_t at = length;
  // Walks the prefix chain from the last index back to the first, filling m_string from its end.
  for (int c = code; at > 0; c = m_prefix[std::size_t(c)]) m_string[--at] = m_suffix[std::size_t(c)];
  return output(m_string.data(), length) ? Step::Go : Step::Stop;
}
