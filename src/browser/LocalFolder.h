#pragma once

#include <QByteArray>
#include <QByteArrayList>

// An open folder, read entry by entry with the kinds the directory itself
// records, so listing a large folder costs no stat call per entry. A link or
// an entry of unknown kind is looked at (following the link) only when its
// kind decides something. A folder that cannot be opened reads as empty.
class LocalFolder {
 public:
  explicit LocalFolder(const QByteArray& path);
  // The sub-folder `name` of `parent`, opened relative to it.
  LocalFolder(const LocalFolder& parent, const QByteArray& name);
  ~LocalFolder();
  LocalFolder(const LocalFolder&) = delete;
  LocalFolder& operator=(const LocalFolder&) = delete;

  bool isOpen() const { return m_fd >= 0; }

  // Sub-folders (never "." or "..") and, with `showFiles`, ZYR files, hidden
  // ones included, in the order the file system returns them.
  struct Listing {
    QByteArrayList folders;
    QByteArrayList files;
  };
  Listing list(bool showFiles) const;

  // Whether the folder would show anything when opened, stopping at the
  // first proof: any sub-folder, hidden or not; with `showFiles`, any entry
  // that is not a folder and not hidden, whatever its name.
  bool hasChildren(bool showFiles) const;

 private:
  enum class Kind { Folder, Other, Unknown };
  template <typename Visit>
  void forEachEntry(char* buffer, int bufferSize, Visit&& visit) const;
  bool isFolder(const char* name, Kind kind) const;

  int m_fd = -1;
};
