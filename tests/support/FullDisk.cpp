/*
 * Ignores SIGXFSZ and lowers the soft file-size limit, so oversized writes fail with EFBIG; the
 * destructor restores both saved settings.
 */
#include "support/FullDisk.h"

FullDisk::FullDisk(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &m_savedAction);
  getrlimit(RLIMIT_FSIZE, &m_savedLimit);
  rlimit small = m_savedLimit;
  small.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &small);
}

FullDisk::~FullDisk() {
  setrlimit(RLIMIT_FSIZE, &m_savedLimit);
  sigaction(SIGXFSZ, &m_savedAction, nullptr);
}
