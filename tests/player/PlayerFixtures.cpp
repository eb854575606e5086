#include "PlayerFixtures.h"

#include <QPointer>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "zyr/ZyrFixtures.h"
#include "zyr/control/ControlRegistry.h"
#include "zyr/control/DispatchIds.h"
#include "zyr/control/PlayerControl.h"

namespace {

// QPointer turns null when its control is destroyed, so latest() returns null instead of a
// dangling pointer.
QPointer<ScriptedControl> g_latest;

}  // namespace

ScriptedControl::ScriptedControl(QWidget* parent) : zyr::DispatchControl(parent) {
  // Each new control overwrites the pointer, so only the most recently built one is reachable.
  g_latest = this;
}

ScriptedControl::~ScriptedControl() = default;

ScriptedControl* ScriptedControl::latest() { return g_latest.data(); }

QUuid ScriptedControl::testClassId() {
  return QUuid(QStringLiteral("{5D0A3E61-7C2B-4F0E-9A51-2B6C8E4D7F10}"));
}

QVariant ScriptedControl::invoke(int dispid, const QVariantList& args) {
  calls.append(dispid);
  switch (dispid) {
    case zyr::DISPID_SETFILENAME:
      fileNames.append(args.value(0).toString());
      return true;
    case zyr::DISPID_SETLOOP:
      loops.append(args.value(0).toInt());
      return true;
    case zyr::DISPID_GETWIDTH:
      return QVariant::fromValue<qint16>(width);
    case zyr::DISPID_GETHEIGHT:
      return QVariant::fromValue<qint16>(height);
    case zyr::DISPID_GETSTATE:
      // The queue is consumed front first, one entry per call; once it is empty, every further
      // call returns restingState. For example, {PLAYING, FINISHED} yields those two states and
      // then restingState from then on.
      return QVariant::fromValue<qint16>(states.isEmpty() ? restingState : states.takeFirst());
    case zyr::DISPID_QUERYSTRING:
      return QStringLiteral("scripted");
    // Any other id has already been recorded in calls and simply answers true.
    default:
      return true;
  }
}

ScriptedClass::ScriptedClass(const QUuid& classId) : m_classId(classId) {
  zyr::ControlRegistry::registerClass(classId, [](QWidget* parent) -> zyr::DispatchControl* {
    return new ScriptedControl(parent);
  });
}

ScriptedClass::~ScriptedClass() {
  // For the player's own id, the real player's class is registered again rather than the id being
  // removed.
  if (m_classId == zyr::PlayerControl::classId()) {
    zyr::PlayerControl::registerClass();
  } else {
    zyr::ControlRegistry::unregisterClass(m_classId);
  }
}

bool writeSample(const QByteArray& path, int width, int height, int frames, std::uint32_t frameMs) {
  fixtures::Animation animation =
      fixtures::movingSquare(std::uint32_t(width), std::uint32_t(height), frames);
  // This keeps the frame count from movingSquare but gives every frame the same duration, frameMs.
  animation.durations.assign(animation.durations.size(), frameMs);
  const fixtures::Bytes bytes = fixtures::encode(animation);
  const std::filesystem::path file(path.toStdString());
  std::error_code error;
  // The error_code overload does not throw. If the folders are missing, the stream fails to open
  // and flush() reports false.
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

PlayListEntry entryFor(const std::string& folder, const std::string& name, int red, int green,
                       int blue) {
  // Value-initialisation zeroes every field, including the character arrays.
  PlayListEntry entry{};
  // At most size-1 bytes are copied, so the last byte of each array stays zero and longer strings
  // are cut short.
  std::memcpy(entry.folder, folder.data(), std::min(folder.size(), PlayListEntry::kFolderSize - 1));
  std::memcpy(entry.name, name.data(), std::min(name.size(), PlayListEntry::kNameSize - 1));
  entry.date = 20240101;
  entry.time = 120000;
  entry.red = red;
  entry.green = green;
  entry.blue = blue;
  return entry;
}
