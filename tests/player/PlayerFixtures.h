#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <string>

#include "playlist/PlayListEntry.h"
#include "zyr/control/DispatchControl.h"

// A player control that answers from a script and records what reaches it.
class ScriptedControl : public zyr::DispatchControl {
 public:
  explicit ScriptedControl(QWidget* parent = nullptr);
  ~ScriptedControl() override;
  QVariant invoke(int dispid, const QVariantList& args) override;

  // The control made last that still exists; null when none.
  static ScriptedControl* latest();
  static QUuid testClassId();

  QList<short> states;  // GetState answers these in turn, then restingState
  short restingState = 2;
  short width = 0;
  short height = 0;
  QStringList fileNames;  // every SetFileName, in order
  QList<int> loops;       // every SetLoop
  QList<int> calls;       // every dispatch id, in order
};

// ScriptedControl is made for `classId` while this lives. For the player's
// own class id the frame's view gets a scripted control, and the real
// player comes back afterwards.
class ScriptedClass {
 public:
  explicit ScriptedClass(const QUuid& classId = ScriptedControl::testClassId());
  ~ScriptedClass();
  ScriptedClass(const ScriptedClass&) = delete;
  ScriptedClass& operator=(const ScriptedClass&) = delete;

 private:
  QUuid m_classId;
};

// Writes a real ZYR file of a moving square at the path's bytes (which
// need not be UTF-8), making its folders; false when it cannot be written.
bool writeSample(const QByteArray& path, int width, int height, int frames,
                 std::uint32_t frameMs = 40);

// An entry for folder + name (bytes as stored) with a colour.
PlayListEntry entryFor(const std::string& folder, const std::string& name, int red = 212,
                       int green = 208, int blue = 200);
