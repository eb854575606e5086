#pragma once

#include <atomic>

#include "zyr/player/Clock.h"

namespace zyr {

// A clock that moves only when told to, for tests of timing.
class ManualClock : public Clock {
 public:
  time_point now() const override { return time_point(duration(m_ticks.load())); }
  void advance(duration by) { m_ticks += by.count(); }

 private:
  std::atomic<duration::rep> m_ticks{duration(std::chrono::hours(1)).count()};
};

}  // namespace zyr
