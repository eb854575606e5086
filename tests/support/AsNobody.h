#pragma once

#include <unistd.h>

// Runs a block with the effective user "nobody", so that permissions hold
// even when the tests run as root.
class AsNobody {
 public:
  AsNobody() : m_switched(::geteuid() == 0 && ::seteuid(65534) == 0) {}
  ~AsNobody() {
    if (m_switched) (void)::seteuid(0);
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;
  bool denies() const { return ::geteuid() != 0; }

 private:
  bool m_switched;
};
