/*
 * Turns file-name bytes into a QString and back without loss. fromBytes decodes the well-formed
 * UTF-8 runs that sequenceLength finds and maps each other byte, always 0x80 or above, to one unit
 * in U+DC80..U+DCFF. toBytes spots those units as lone surrogates and restores the bytes. The
 * remaining helpers build and split paths, classify names, and sort with an ASCII case-folding
 * byte order.
 */
#include "common/LocalPath.h"

#include <QStringDecoder>
#include <algorithm>

namespace localpath {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when
// it is not one (overlong forms, surrogates and values past U+10FFFF are not).
qsizetype sequenceLength(const unsigned char* bytes, qsizetype available) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  qsizetype length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // These bounds reject overlong and out-of-range forms: E0 80 80 fails because E0 needs a
    // second byte of A0 or more, ED A0 80 (a surrogate) fails its 9F ceiling, and F4 90 (past
    // U+10FFFF) fails its 8F ceiling.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The available-length test comes first, so bytes[1] is never read past the end.
  if (available < length || bytes[1] < low || bytes[1] > high) return 0;
  for (qsizetype i = 2; i < length; ++i) {
    if (!isContinuation(bytes[i])) return 0;
  }
  return length;
}

const unsigned char* unsignedData(QByteArrayView bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char upperAscii(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool isLoneEscape(QStringView text, qsizetype i) {
  const char16_t unit = text[i].unicode();
  if (unit < kEscapeBase + 0x80 || unit > kEscapeBase + 0xFF) return false;
  // A unit in this range that follows a high surrogate is the low half of a real pair, which
  // toUtf8 handles, so it is not an escape.
  return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
}

}  // namespace

bool isValidUtf8(QByteArrayView bytes) {
  const unsigned char* data = unsignedData(bytes);
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    const qsizetype length = sequenceLength(data + i, size - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

QString fromBytes(QByteArrayView bytes) {
  // Fast path: valid UTF-8 needs no escapes.
  if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
  const unsigned char* data = unsignedData(bytes);
  const qsizetype size = bytes.size();
  QString text;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < size;) {
    const qsizetype length = sequenceLength(data + i, size - i);
    if (length > 0) {
      i += length;
      continue;
    }
    // Example: "a\xFFb" gives "a", then U+DCFF, then "b".
    text += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
    text += QChar(static_cast<char16_t>(kEscapeBase + data[i]));
    runStart = ++i;
  }
  text += QString::fromUtf8(bytes.sliced(runStart));
  return text;
}

QByteArray toBytes(QStringView text) {
  QByteArray bytes;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLoneEscape(text, i)) continue;
    bytes += text.sliced(runStart, i - runStart).toUtf8();
    // Example: U+DCFF minus 0xDC00 gives back the byte 0xFF.
    bytes += static_cast<char>(text[i].unicode() - kEscapeBase);
    runStart = i + 1;
  }
  bytes += text.sliced(runStart).toUtf8();
  return bytes;
}

QString displayText(QByteArrayView bytes) {
  if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
  QStringDecoder shiftJis("Shift_JIS");
  // The decoder is invalid where this Qt build lacks Shift_JIS, and then only UTF-8 is tried.
  if (shiftJis.isValid()) {
    QString text = shiftJis.decode(bytes);
    if (!shiftJis.hasError()) return text;
  }
  // Invalid sequences show as replacement characters here; this text does not round-trip.
  return QString::fromUtf8(bytes);
}

QByteArray childPath(QByteArrayView folder, QByteArrayView name) {
  QByteArray path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // "/" with "a" gives "/a", "/home" with "a" gives "/home/a", and an empty folder gives "/a".
  if (!path.endsWith('/')) path.append('/');
  path.append(name);
  return path;
}

QByteArray lastComponent(QByteArrayView path) {
  // "/a/b/" gives "b", and "/" gives an empty result.
  if (path.endsWith('/')) path.chop(1);
  const qsizetype slash = path.lastIndexOf('/');
  return (slash < 0 ? path : path.sliced(slash + 1)).toByteArray();
}

bool isHiddenName(QByteArrayView name) { return name.startsWith('.'); }

bool isZyrName(QByteArrayView nameOrPath) {
  if (nameOrPath.size() < 4) return false;
  const unsigned char* tail = unsignedData(nameOrPath.last(4));
  return tail[0] == '.' && upperAscii(tail[1]) == 'Z' && upperAscii(tail[2]) == 'Y' &&
         upperAscii(tail[3]) == 'R';
}

bool lessNoCase(QByteArrayView a, QByteArrayView b) {
  const unsigned char* left = unsignedData(a);
  const unsigned char* right = unsignedData(b);
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const unsigned char l = upperAscii(left[i]);
    const unsigned char r = upperAscii(right[i]);
    // Only ASCII letters are folded, so "b" (as 'B', 0x42) sorts before "_" (0x5F).
    if (l != r) return l < r;
  }
  // When one string is a prefix of the other, the shorter comes first: "ab" before "abc".
  return a.size() < b.size();
}

void sortNoCase(QByteArrayList& strings) {
  // The stable sort keeps names that differ only in ASCII case, like "A" and "a", in their input
  // order.
  std::stable_sort(strings.begin(), strings.end(),
                   [](const QByteArray& a, const QByteArray& b) { return lessNoCase(a, b); });
}

}  // namespace localpath
