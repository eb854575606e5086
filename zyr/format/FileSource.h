#pragma once

#include <memory>
#include <string>

#include "zyr/format/ByteSource.h"
#include "zyr/format/Status.h"

namespace zyr {

// A file on disk, read with positioned reads so threads can share it.
class FileSource : public ByteSource {
 public:
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // Opens `path` (bytes of the file name, UTF-8 on Linux).
  static Status open(const std::string& path, std::unique_ptr<FileSource>& out);

  std::uint64_t size() const override { return m_size; }
  bool readAt(std::uint64_t offset, void* out, std::size_t count) const override;

 private:
  FileSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
  int m_fd;
  std::uint64_t m_size;
};

}  // namespace zyr
