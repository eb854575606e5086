/*
 * Helpers over the fixed play-list record: reading its zero-terminated fields, testing the
 * extension, formatting and ordering entries by column, building an entry from a folder and a
 * name, and decoding field bytes for display. Ordering always compares unsigned bytes. Display
 * text first tries UTF-8 on a prefix cut at a character boundary. When that prefix does not
 * decode, a prefix cut at a Shift_JIS boundary is converted from code page 932 with iconv, and any
 * byte the converter rejects is kept as its Latin-1 character.
 */
#include "playlist/PlayListEntry.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cstdio>
#include <cstring>

namespace {

// Only a to z change, so a byte of 0x80 or above never matches an extension letter.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// On a common prefix the shorter text comes first, so "ab" orders before "abc".
int compareBytes(std::string_view first, std::string_view second) {
  const std::size_t common = std::min(first.size(), second.size());
  const int order = std::memcmp(first.data(), second.data(), common);  // unsigned bytes
  if (order != 0) return order;
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

// The longest prefix of at most `limit` bytes that ends on a character
// boundary of the encoding. A UTF-8 character has at most three bytes after
// its first; more are not UTF-8 and fail the decoding later.
std::size_t utf8Boundary(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t end = limit;
  // Walks back from the first excluded byte while it is a continuation byte, at most three steps.
  // For 61 C3 A9 with limit 2, byte 2 (A9) is a continuation, so end becomes 1; C3 is not, so the
  // prefix is just 61.
  while (end > 0 && limit - end < 3 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

// A byte in these ranges opens a two-byte character; every other byte stands alone.
bool isShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::size_t shiftJisBoundary(std::string_view bytes, std::size_t limit) {
  std::size_t end = 0;
  while (end < bytes.size()) {
    const std::size_t next = end + (isShiftJisLead(static_cast<unsigned char>(bytes[end])) ? 2 : 1);
    // Stops before a character that would pass the limit. For 41 82 A0 42 with limit 3 the walk
    // goes 0, 1, 3 and stops, since 42 would end at 4.
    if (next > limit) break;
    end = next;
  }
  // A lead byte as the last byte moves end one past the text; the clamp keeps the prefix inside
  // it.
  return std::min(end, bytes.size());
}

// UTF-8 of code page 932 text (Japanese Windows systems). A byte the code
// page does not know is taken as Latin-1 rather than dropped.
std::string convertCodePage932(std::string_view bytes) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  // Without a converter the whole text is taken as Latin-1.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
  }
  std::string input(bytes);
  // Leaves room for three output bytes per input byte; the Latin-1 fallback writes at most two per
  // byte.
  std::string output(bytes.size() * 3 + 4, '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t inLeft = input.size();
  std::size_t outLeft = output.size();
  // iconv is called again after each rejected byte. When it succeeds it has consumed all of the
  // input, inLeft becomes zero and the loop ends.
  while (inLeft > 0 &&
         iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    // An undecodable byte: take it as it is and go on after it.
    const QByteArray latin = QString(QChar(static_cast<unsigned char>(*in))).toUtf8();
    // When the output is full the loop stops, and the text converted so far is kept.
    if (outLeft < static_cast<std::size_t>(latin.size())) break;
    std::memcpy(out, latin.data(), static_cast<std::size_t>(latin.size()));
    out += latin.size();
    outLeft -= static_cast<std::size_t>(latin.size());
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  // Shrinks the buffer to the bytes actually written.
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace

std::string_view FieldText(const char* field, std::size_t size) {
  // A field with no zero byte gives its full size.
  return std::string_view(field, strnlen(field, size));
}

// Names shorter than four bytes never match. ".zyr" and ".Zyr" match, and so does a name that is
// only ".ZYR".
bool IsZyrName(std::string_view name) {
  constexpr std::string_view kExtension = ".ZYR";
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (upperAscii(tail[i]) != kExtension[i]) return false;
  }
  return true;
}

std::string EntryDateText(const PlayListEntry& entry) {
  // Each of the six numbers takes at most eleven characters, so any int32 values fit. A time of
  // 93005 prints as "09:30:05".
  char text[96];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", (entry.date / 10000) % 100,
                (entry.date % 10000) / 100, entry.date % 100, entry.time / 10000,
                (entry.time % 10000) / 100, entry.time % 100);
  return text;
}

std::string EntrySortKey(const PlayListEntry& entry, int column) {
  if (column == 1) {
    char key[32];
    // An eight-digit date followed by the time padded to six digits gives keys of equal length,
    // which compare like the numbers.
    std::snprintf(key, sizeof key, "%06d%06d", entry.date, entry.time);
    return key;
  }
  // Every column other than 0 and 1 yields the folder.
  return std::string(column == 0 ? EntryName(entry) : EntryFolder(entry));
}

int CompareEntries(const PlayListEntry& first, const PlayListEntry& second, int column) {
  if (column == 0) return compareBytes(EntryName(first), EntryName(second));
  if (column == 2) return compareBytes(EntryFolder(first), EntryFolder(second));
  // Columns 0 and 2 compare the fields in place without copying. Every other column builds its key
  // string first.
  return compareBytes(EntrySortKey(first, column), EntrySortKey(second, column));
}

EntryMoment LocalMoment(std::time_t moment) {
  std::tm local{};
  // When the conversion fails, the moment is {0, 0}.
  if (!localtime_r(&moment, &local)) return {};
  return {(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
          local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec};
}

bool MakeFileEntry(std::string_view folder, std::string_view name, EntryMoment moment,
                   EntryColor color, PlayListEntry* entry) {
  // One byte of each field is kept for the terminating zero, so a 63-byte name fits and a 64-byte
  // name does not.
  if (name.size() >= PlayListEntry::kNameSize || folder.size() >= PlayListEntry::kFolderSize) {
    return false;
  }
  // Zeroing terminates both texts and leaves no stale bytes in the record that is written.
  std::memset(entry, 0, sizeof *entry);
  std::memcpy(entry->name, name.data(), name.size());
  std::memcpy(entry->folder, folder.data(), folder.size());
  entry->date = moment.date;
  entry->time = moment.time;
  entry->red = color.red;
  entry->green = color.green;
  entry->blue = color.blue;
  return true;
}

std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/a/b" splits into "/a/" and "b". A path with no slash gives an empty folder.
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

QString DecodeEntryText(std::string_view bytes, std::size_t limit) {
  // A stateless decoder keeps no state from earlier calls, so hasError reports only this prefix.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text =
      utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(utf8Boundary(bytes, limit))));
  if (!utf8.hasError()) return text;
  const std::string converted =
      convertCodePage932(bytes.substr(0, shiftJisBoundary(bytes, limit)));
  return QString::fromUtf8(converted.data(), static_cast<qsizetype>(converted.size()));
}
