/*
 * FileSink writes into a temporary file beside the target. commit flushes, syncs, closes and
 * renames that file over the target. discard closes and deletes the temporary file; open, the
 * destructor and a failed commit all call it. write, rewrite and commit fail until open succeeds.
 */
#include "zyr/format/FileSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zyr {

FileSink::~FileSink() { discard(); }

Status FileSink::open(const std::string& path) {
  discard();
  m_path = path;
  // mkstemp replaces the six X characters with a unique name and creates the file owner-only, so
  // the next line widens it to 0644.
  std::string pattern = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Status::fail("cannot create " + path + ": " + std::strerror(errno));
  ::fchmod(fd, 0644);
  m_tempPath = pattern;
  m_file = ::fdopen(fd, "wb");
  if (!m_file) {
    ::close(fd);
    discard();
    return Status::fail("cannot create " + path);
  }
  return Status::ok();
}

Status FileSink::write(const void* data, std::size_t size) {
  if (!m_file) return Status::fail("file not open: " + m_path);
  if (size > 0 && std::fwrite(data, 1, size, m_file) != size)
    return Status::fail("cannot write " + m_path + ": " + std::strerror(errno));
  return Status::ok();
}

Status FileSink::rewrite(std::uint64_t offset, const void* data, std::size_t size) {
  if (!m_file) return Status::fail("file not open: " + m_path);
  // Patches bytes already written, then seeks back to the end so the next write appends.
  const bool ok = ::fseeko(m_file, off_t(offset), SEEK_SET) == 0 && std::fwrite(data, 1, size, m_file) == size &&
                  ::fseeko(m_file, 0, SEEK_END) == 0;
  if (!ok) return Status::fail("cannot write " + m_path + ": " + std::strerror(errno));
  return Status::ok();
}

Status FileSink::commit() {
  if (!m_file) return Status::fail("file not open: " + m_path);
  // fsync before the rename puts the data on disk before the target name points at it. fclose runs
  // even if flushing failed.
  const bool flushed = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  if (!flushed || !closed || std::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
    // errno is read before discard, whose remove may change it.
    const std::string reason = std::strerror(errno);
    discard();
    return Status::fail("cannot write " + m_path + ": " + reason);
  }
  // After the rename the temporary name is gone, so discard must not try to remove it again.
  m_tempPath.clear();
  return Status::ok();
}

void FileSink::discard() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!m_tempPath.empty()) std::remove(m_tempPath.c_str());
  m_tempPath.clear();
}

}  // namespace zyr
