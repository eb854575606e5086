#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/LocalPath.h"

namespace settings {
namespace {

// Lines are read into a 512-byte buffer, so a longer line arrives in pieces
// of at most 511 bytes, each handled as a line of its own.
constexpr qsizetype kLinePieceBytes = 511;
constexpr qint64 kMaxFileBytes = 1 << 20;  // far beyond any file Pelmora writes

using std::int32_t;

// "%ld": leading white space skipped, an optional sign, then digits; nothing
// when no digit follows. Out-of-range values saturate like strtol on a 32-bit long.
std::optional<int32_t> scanLong(const QByteArray& value) {
  qsizetype i = 0;
  while (i < value.size() && std::isspace(static_cast<unsigned char>(value[i]))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    magnitude = std::min<std::int64_t>(magnitude * 10 + (value[i] - '0'), std::int64_t{1} << 32);
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(std::clamp<std::int64_t>(
      signedValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void scanInto(const QByteArray& value, int32_t& field) {
  if (const auto number = scanLong(value)) field = *number;
}

int32_t* placementField(const QByteArray& key, WindowPlacement& p) {
  const std::pair<const char*, int32_t*> fields[] = {
      {"WinLength", &p.length},
      {"WinFlags", &p.flags},
      {"ShowCmd", &p.showCmd},
      {"MinPositionX", &p.ptMinPosition.x},
      {"MinPositionY", &p.ptMinPosition.y},
      {"MaxPositionX", &p.ptMaxPosition.x},
      {"MaxPositionY", &p.ptMaxPosition.y},
      {"NormalPositionT", &p.rcNormalPosition.top},
      {"NormalPositionB", &p.rcNormalPosition.bottom},
      {"NormalPositionR", &p.rcNormalPosition.right},
      {"NormalPositionL", &p.rcNormalPosition.left},
  };
  for (const auto& [name, field] : fields) {
    if (key == name) return field;
  }
  return nullptr;
}

int recentSlotOf(const QByteArray& key) {
  for (int slot = 0; slot < cmd::RECENT_FILE_COUNT; ++slot) {
    if (key == "RecentFile" + QByteArray::number(slot)) return slot;
  }
  return -1;
}

void applyLine(QByteArray line, SettingsValues& values) {
  if (line.endsWith('\n')) line.chop(1);
  const qsizetype nul = line.indexOf('\0');
  if (nul >= 0) line.truncate(nul);  // the line buffer is a C string
  const qsizetype equals = line.indexOf('=');
  if (equals <= 0) return;
  const QByteArray key = line.left(equals);
  const QByteArray value = line.mid(equals + 1);
  if (int32_t* field = placementField(key, values.placement)) {
    scanInto(value, *field);
  } else if (const int slot = recentSlotOf(key); slot >= 0) {
    values.recentFiles[static_cast<std::size_t>(slot)] = localpath::fromBytes(value);
  } else if (key == "JpegCompLevel") {
    int32_t quality = values.jpegQuality;
    scanInto(value, quality);
    values.jpegQuality = quality;
  } else if (key == "JpegSavePath") {
    values.jpegPath = localpath::fromBytes(value);
  }
}

// A path line that could not be read back as it was written is left out: a
// line break would split it, and a line longer than a read piece would come
// back cut short, naming another file.
std::optional<QByteArray> pathLine(const QByteArray& key, const QString& path) {
  const QByteArray line = key + '=' + localpath::toBytes(path);
  if (line.contains('\n') || line.contains('\r') || line.size() > kLinePieceBytes - 1) {
    return std::nullopt;
  }
  return line + '\n';
}

}  // namespace

QString filePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Pelmora/Pelmora.ini");
}

void parse(const QByteArray& text, SettingsValues& values) {
  QByteArray normalized = text;
  normalized.replace("\r\n", "\n");
  qsizetype start = 0;
  while (start < normalized.size()) {
    const qsizetype lineEnd = normalized.indexOf('\n', start);
    const qsizetype end = lineEnd < 0 ? normalized.size() : lineEnd + 1;
    const qsizetype pieceEnd = std::min(end, start + kLinePieceBytes);
    applyLine(normalized.mid(start, pieceEnd - start), values);
    start = pieceEnd;
  }
  if (values.placement.showCmd == WindowPlacement::kShowMinimized ||
      values.placement.showCmd == WindowPlacement::kShowMaximized) {
    values.placement.showCmd = WindowPlacement::kShowNormal;
  }
}

QByteArray format(const SettingsValues& values) {
  const WindowPlacement& p = values.placement;
  QByteArray out;
  auto number = [&out](const char* key, int32_t value) {
    out += key + QByteArrayLiteral("=") + QByteArray::number(value) + '\n';
  };
  number("WinLength", WindowPlacement::kLength);
  number("WinFlags", p.flags);
  number("ShowCmd", p.showCmd);
  number("MinPositionX", p.ptMinPosition.x);
  number("MinPositionY", p.ptMinPosition.y);
  number("MaxPositionX", p.ptMaxPosition.x);
  number("MaxPositionY", p.ptMaxPosition.y);
  number("NormalPositionT", p.rcNormalPosition.top);
  number("NormalPositionB", p.rcNormalPosition.bottom);
  number("NormalPositionR", p.rcNormalPosition.right);
  number("NormalPositionL", p.rcNormalPosition.left);
  int slot = 0;
  for (const QString& path : values.recentFiles) {
    if (path.isEmpty()) break;
    if (const auto line = pathLine("RecentFile" + QByteArray::number(slot), path)) {
      out += *line;
      ++slot;
    }
  }
  number("JpegCompLevel", values.jpegQuality);
  if (!values.jpegPath.isEmpty()) {
    if (const auto line = pathLine("JpegSavePath", values.jpegPath)) out += *line;
  }
  return out;
}

bool read(const QString& path, SettingsValues& values) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  parse(file.read(kMaxFileBytes), values);
  return true;
}

bool write(const QString& path, const SettingsValues& values) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  QFile::setPermissions(info.absolutePath(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QByteArray text = format(values);
  // The flush is checked here: commit() takes a short write while flushing
  // (a full disk) for success and would put a cut-off file in place.
  if (file.write(text) != text.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace settings
