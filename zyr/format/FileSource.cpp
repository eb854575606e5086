/*
 * Opens a regular file read-only and records its size at open. readAt uses pread at explicit
 * offsets and never touches a shared file position. It loops until the whole range is read.
 */
#include "zyr/format/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zyr {

FileSource::~FileSource() { ::close(m_fd); }

Status FileSource::open(const std::string& path, std::unique_ptr<FileSource>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::fail("cannot open " + path + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Status::fail("not a regular file: " + path);
  }
  out.reset(new FileSource(fd, std::uint64_t(info.st_size)));
  return Status::ok();
}

bool FileSource::readAt(std::uint64_t offset, void* out, std::size_t count) const {
  // Ranges past the recorded size fail. The check is written as count > m_size - offset so that
  // offset + count cannot overflow.
  if (offset > m_size || count > m_size - offset) return false;
  auto* dest = static_cast<char*>(out);
  while (count > 0) {
    const ssize_t got = ::pread(m_fd, dest, count, off_t(offset));
    // An interrupted read is retried. An error, or 0 bytes because the file ended early, fails the
    // whole read.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    dest += got;
    offset += std::uint64_t(got);
    count -= std::size_t(got);
  }
  return true;
}

}  // namespace zyr
