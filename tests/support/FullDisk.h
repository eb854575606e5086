#pragma once

#include <signal.h>
#include <sys/resource.h>

// While it lives, no file this process writes can grow past `bytes`, as on a
// full disk: a write past it fails (EFBIG) instead of raising SIGXFSZ.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit m_savedLimit{};
  struct sigaction m_savedAction {};
};
