#pragma once

#include <cstdint>

// Turns exact frame times into whole milliseconds without drift: each
// duration is the rounded end time minus the rounded start time, so 30
// frames/s give 33, 34, 33, ... ms and any number of frames adds up to the
// exact total within half a millisecond.
class FrameClock {
 public:
  // Players show frames of 10 ms or less for 100 ms, so animations made for
  // them are timed as they are seen there.
  static double asBrowsersShow(double durationMs) { return durationMs <= 10.0 ? 100.0 : durationMs; }

  // The whole milliseconds of a frame lasting `exactMs`: at least 1 and at
  // most the longest a ZYR frame may last.
  int next(double exactMs);

 private:
  std::int64_t m_wholeMs = 0;   // exact end time, whole part
  double m_fractionMs = 0;      // and the rest, kept small so it stays precise
  std::int64_t m_shownMs = 0;   // end time of the durations given out
};
