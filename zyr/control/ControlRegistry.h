#pragma once

#include <QUuid>
#include <functional>

class QWidget;

namespace zyr {

class DispatchControl;

// Creates controls by class identifier. The player control is always
// registered; tests and later components may register further classes.
class ControlRegistry {
 public:
  using Factory = std::function<DispatchControl*(QWidget* parent)>;

  // Registers (or replaces) the factory of a class.
  static void registerClass(const QUuid& classId, Factory factory);
  static void unregisterClass(const QUuid& classId);
  static bool isRegistered(const QUuid& classId);
  // A new control of the class, child of `parent`; null for an unknown class.
  static DispatchControl* create(const QUuid& classId, QWidget* parent);
};

}  // namespace zyr
