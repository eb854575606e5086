#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QVariant>

class QWidget;
namespace zyr {
class DispatchControl;
}

// Host-side wrapper of the ZYR player control: creates the control by class
// identifier and reaches every operation through its dispatch identifier.
// Before Create (or when it failed) the operations do nothing and the
// getters give 0.
class CZYRCtl {
 public:
  CZYRCtl() = default;
  ~CZYRCtl();
  CZYRCtl(const CZYRCtl&) = delete;
  CZYRCtl& operator=(const CZYRCtl&) = delete;

  // The player control's class identifier.
  static QUuid playerClassId();

  // Creates the control as a child of `parent` with the given name, place
  // and child id. False when the class is not registered. `classId` lets a
  // host (or a test) create another class of control.
  bool Create(const QString& windowName, const QRect& rect, QWidget* parent, int id,
              const QUuid& classId = playerClassId());

  void SetFileName(const QString& name);
  void SetLoop(qint32 loop);
  short GetWidth();
  short GetHeight();
  short GetState();
  void Pause();
  void Play();
  void Rewind();
  qint32 CaptureFrame(qint32* size, qint32* buffer);
  QString QueryString();
  void SeekToFrame(qint32 frame);
  void StepFrame(qint32 frames);
  qint32 GetCurrentFrame();
  qint32 GetFrameCount();
  qint32 GetFrameTime();

  QWidget* widget() const;
  // The control itself, for its playbackFinished signal; null before Create.
  zyr::DispatchControl* control() const;
  bool hasWindow() const { return !m_control.isNull(); }
  int id() const { return m_id; }
  void MoveWindow(const QRect& rect, bool repaint = true);

 private:
  QVariant invoke(int dispid, const QVariantList& args = {});

  QPointer<zyr::DispatchControl> m_control;
  int m_id = 0;
};
