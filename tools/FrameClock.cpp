/*
 * Turns exact frame delays into whole-millisecond durations whose running sum follows the rounded
 * exact running time.
 */
#include "tools/FrameClock.h"

#include <algorithm>
#include <cmath>

#include "zyr/format/Format.h"

// Delays of 33.4 three times: exact ends 33.4, 66.8, 100.2 round to 33, 67, 100, giving durations
// 33, 34, 33.
int FrameClock::next(double exactMs) {
  const double whole = std::floor(exactMs);
  m_wholeMs += std::int64_t(whole);
  m_fractionMs += exactMs - whole;
  const double carry = std::floor(m_fractionMs);
  m_wholeMs += std::int64_t(carry);
  m_fractionMs -= carry;
  const std::int64_t end = m_wholeMs + std::int64_t(std::llround(m_fractionMs));
  // The clamp to 1 .. kMaxDurationMs can move m_shownMs away from the exact end; later frames
  // correct the drift within those bounds.
  const std::int64_t duration = std::clamp<std::int64_t>(end - m_shownMs, 1, zyr::kMaxDurationMs);
  m_shownMs += duration;
  return int(duration);
}
