#pragma once

#include <cstdio>
#include <string>

#include "zyr/format/ByteSink.h"

namespace zyr {

// Writes a file through a temporary file beside it, renamed over the target
// only by commit(), so a failed write never destroys an existing file.
class FileSink : public ByteSink {
 public:
  FileSink() = default;
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  Status open(const std::string& path);
  Status write(const void* data, std::size_t size) override;
  Status rewrite(std::uint64_t offset, const void* data, std::size_t size) override;
  Status commit();

 private:
  void discard();
  std::string m_path;
  std::string m_tempPath;
  std::FILE* m_file = nullptr;
};

}  // namespace zyr
