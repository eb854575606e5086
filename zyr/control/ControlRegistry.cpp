/*
 * Keeps a process-wide map from class identifier to factory. One mutex guards the map, which is
 * built on first use with the player control already in it. Registering, unregistering and lookups
 * each take the lock. create copies the factory out under the lock and calls it only after
 * releasing it.
 */
#include "zyr/control/ControlRegistry.h"

#include <QHash>
#include <QMutex>

#include "zyr/control/PlayerControl.h"

namespace zyr {
namespace {

struct Classes {
  QMutex mutex;
  QHash<QUuid, ControlRegistry::Factory> factories;
};

Classes& classes() {
  // Allocated once and never deleted, so the map stays usable through static destruction.
  static Classes* all = [] {
    auto* made = new Classes;
    made->factories.insert(PlayerControl::classId(),
                           [](QWidget* parent) -> DispatchControl* { return new PlayerControl(parent); });
    return made;
  }();
  return *all;
}

}  // namespace

void ControlRegistry::registerClass(const QUuid& classId, Factory factory) {
  Classes& all = classes();
  QMutexLocker lock(&all.mutex);
  all.factories.insert(classId, std::move(factory));
}

void ControlRegistry::unregisterClass(const QUuid& classId) {
  Classes& all = classes();
  QMutexLocker lock(&all.mutex);
  all.factories.remove(classId);
}

bool ControlRegistry::isRegistered(const QUuid& classId) {
  Classes& all = classes();
  QMutexLocker lock(&all.mutex);
  return all.factories.contains(classId);
}

DispatchControl* ControlRegistry::create(const QUuid& classId, QWidget* parent) {
  Factory factory;
  {
    Classes& all = classes();
    QMutexLocker lock(&all.mutex);
    factory = all.factories.value(classId);
  }
  // An unknown class yields an empty factory from value(), which gives null here.
  return factory ? factory(parent) : nullptr;
}

}  // namespace zyr
