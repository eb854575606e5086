/*
 * Reads and writes list files as a bare run of fixed-size records, moving up to 1024 records per
 * pass. read opens the path with POSIX calls, refuses a folder, fills a block buffer, clamps each
 * record's text fields and hands it to the receiver until the receiver says stop or a pass comes
 * back short. write copies the entries into a block of the same size, clamps each copy, writes
 * every full block through a QSaveFile and commits only after the last one. Both directions pass
 * through ClampTextFields, so no record ever crosses them with an unended or unpadded text field.
 */
#include "listfile/ListFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/LocalPath.h"

namespace listfile {

namespace {

// Records moved per system call.
constexpr std::size_t kBlockRecords = 1024;

void clampField(char* field, std::size_t width) {
  // The length stops at width - 1, so a field without a zero keeps its first width - 1 bytes and
  // gets one in its last; with width 8 and "abcdefgh", length is 7 and byte 7 becomes zero.
  const std::size_t length = strnlen(field, width - 1);
  std::memset(field + length, 0, width - length);
}

// Closes the descriptor when read's scope ends, so each early return releases the file; copies are
// refused so it is closed once.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Fills `buffer` as far as the file goes; the number of bytes read. A read
// error ends the file as its end does.
std::size_t readFully(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    // A call interrupted by a signal is retried rather than taken as the end.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Opening a folder read-only can succeed, so its type is checked after the open.
bool isOpenFolder(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void ClampTextFields(PlayListEntry& record) {
  clampField(record.name, PlayListEntry::kNameSize);
  clampField(record.folder, PlayListEntry::kFolderSize);
}

bool read(const QString& path, const RecordReceiver& receive) {
  const QByteArray bytes = localpath::toBytes(path);
  FileDescriptor file(::open(bytes.constData(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0 || isOpenFolder(file.get())) return false;
  std::vector<PlayListEntry> block(kBlockRecords);
  for (;;) {
    const std::size_t got = readFully(file.get(), reinterpret_cast<char*>(block.data()),
                                      block.size() * LIST_ENTRY_SIZE);
    // Bytes of a partial record are dropped: a file of 1024 records and 100 bytes gives 1024 on
    // the first pass and 0 on the second.
    const std::size_t records = got / LIST_ENTRY_SIZE;
    for (std::size_t i = 0; i < records; ++i) {
      ClampTextFields(block[i]);
      // A receiver that declines still gives true, since the file did open.
      if (!receive(block[i])) return true;
    }
    // A pass short of the whole block means the file, or a read error, ended it.
    if (records < block.size()) return true;
  }
}

bool write(const QString& path, const std::vector<const PlayListEntry*>& entries) {
  QSaveFile file(path);
  // Where the folder takes no new file, a writable list file is written in
  // place rather than refused. QSaveFile writes through a symbolic link.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  std::vector<PlayListEntry> block;
  block.reserve(kBlockRecords);
  auto writeBlock = [&] {
    // A full block is 1024 × 596 = 610304 bytes.
    const qint64 size = static_cast<qint64>(block.size() * LIST_ENTRY_SIZE);
    const bool written = file.write(reinterpret_cast<const char*>(block.data()), size) == size;
    // Cleared even on a failed write; the caller then returns at once.
    block.clear();
    return written;
  };
  for (const PlayListEntry* entry : entries) {
    if (!entry) continue;
    block.push_back(*entry);
    // The copy is clamped, so the caller's entry stays as it was.
    ClampTextFields(block.back());
    if (block.size() == kBlockRecords && !writeBlock()) return false;
  }
  if (!block.empty() && !writeBlock()) return false;
  // Early returns skip commit, so an uncommitted QSaveFile never replaces the existing file where
  // a temporary one is used.
  return file.commit();
}

}  // namespace listfile
