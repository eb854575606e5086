/*
 * Hosts a zyr::DispatchControl made by ControlRegistry from a class id and turns each player
 * operation into invoke with a dispatch id and an argument list. m_control is a QPointer, so once
 * the parent window deletes the control every call returns an invalid QVariant, which toInt and
 * toString turn into 0 and an empty string. Getters narrow that result to short or qint32.
 */
#include "player/CZYRCtl.h"

#include "zyr/control/ControlRegistry.h"
#include "zyr/control/DispatchIds.h"
#include "zyr/control/PlayerControl.h"

CZYRCtl::~CZYRCtl() {
  // The control is a child of its parent window, which deletes it; only a
  // control without a parent is ours to delete.
  if (m_control && !m_control->parentWidget()) delete m_control.data();
}

QUuid CZYRCtl::playerClassId() { return zyr::PlayerControl::classId(); }

bool CZYRCtl::Create(const QString& windowName, const QRect& rect, QWidget* parent, int id,
                     const QUuid& classId) {
  // A null result leaves m_control and m_id as they were.
  zyr::DispatchControl* control = zyr::ControlRegistry::create(classId, parent);
  if (!control) return false;
  m_control = control;
  m_id = id;
  control->setWindowTitle(windowName);
  // For example, id 5 gives "control5".
  control->setObjectName(QStringLiteral("control%1").arg(id));
  control->setGeometry(rect);
  control->show();
  return true;
}

QVariant CZYRCtl::invoke(int dispid, const QVariantList& args) {
  // An invalid QVariant when there is no control, so the getters give 0.
  return m_control ? m_control->invoke(dispid, args) : QVariant();
}

void CZYRCtl::SetFileName(const QString& name) { invoke(zyr::DISPID_SETFILENAME, {name}); }
void CZYRCtl::SetLoop(qint32 loop) { invoke(zyr::DISPID_SETLOOP, {loop}); }
// The integer result is narrowed to short.
short CZYRCtl::GetWidth() { return short(invoke(zyr::DISPID_GETWIDTH).toInt()); }
short CZYRCtl::GetHeight() { return short(invoke(zyr::DISPID_GETHEIGHT).toInt()); }
short CZYRCtl::GetState() { return short(invoke(zyr::DISPID_GETSTATE).toInt()); }
void CZYRCtl::Pause() { invoke(zyr::DISPID_PAUSE); }
void CZYRCtl::Play() { invoke(zyr::DISPID_PLAY); }
void CZYRCtl::Rewind() { invoke(zyr::DISPID_REWIND); }

qint32 CZYRCtl::CaptureFrame(qint32* size, qint32* buffer) {
  // The raw pointers travel as void* in the list; the caller's buffers must stay valid for the
  // call.
  return invoke(zyr::DISPID_CAPTUREFRAME,
                {QVariant::fromValue<void*>(size), QVariant::fromValue<void*>(buffer)})
      .toInt();
}

QString CZYRCtl::QueryString() { return invoke(zyr::DISPID_QUERYSTRING).toString(); }
void CZYRCtl::SeekToFrame(qint32 frame) { invoke(zyr::DISPID_SEEKTOFRAME, {frame}); }
void CZYRCtl::StepFrame(qint32 frames) { invoke(zyr::DISPID_STEPFRAME, {frames}); }
qint32 CZYRCtl::GetCurrentFrame() { return invoke(zyr::DISPID_GETCURRENTFRAME).toInt(); }
qint32 CZYRCtl::GetFrameCount() { return invoke(zyr::DISPID_GETFRAMECOUNT).toInt(); }
qint32 CZYRCtl::GetFrameTime() { return invoke(zyr::DISPID_GETFRAMETIME).toInt(); }

QWidget* CZYRCtl::widget() const { return m_control.data(); }

zyr::DispatchControl* CZYRCtl::control() const { return m_control.data(); }

void CZYRCtl::MoveWindow(const QRect& rect, bool repaint) {
  if (!m_control) return;
  m_control->setGeometry(rect);
  // update only schedules the repaint.
  if (repaint) m_control->update();
}
