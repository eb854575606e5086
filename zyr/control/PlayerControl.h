#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <atomic>

#include "zyr/control/DispatchControl.h"
#include "zyr/control/HttpFetcher.h"
#include "zyr/player/Player.h"

namespace zyr {

// The ZYR player control: loads a file or an "http://" address, plays it on
// the player engine and paints the current frame scaled smoothly to the
// control's own size. Registered under classId().
//
// It keeps the picture scaled to its size and, for each new frame, scales
// again and repaints only what the frame changed, so that showing a frame
// costs what changed in it rather than the whole control.
class PlayerControl : public DispatchControl {
  Q_OBJECT

 public:
  // {1B965C42-9CE2-4F84-BFAD-C38884DCA015}
  static QUuid classId();
  static void registerClass();

  explicit PlayerControl(QWidget* parent = nullptr);
  ~PlayerControl() override;

  QVariant invoke(int dispid, const QVariantList& args) override;

  // The operations behind the dispatch identifiers.
  void SetFileName(const QString& name);
  void SetLoop(qint32 loop);
  qint16 GetWidth() const;
  qint16 GetHeight() const;
  qint16 GetState();
  void Pause();
  void Play();
  void Rewind();
  // Writes a 40-byte BITMAPINFOHEADER and the frame as 32-bit pixels (blue,
  // green, red, alpha), bottom row first, into `buffer`, which holds *size
  // bytes. Writes nothing and gives 0 when nothing is loaded or the frame
  // does not fit; 1 when written.
  qint32 CaptureFrame(qint32* size, qint32* buffer);
  QString QueryString() const;
  // Frame by frame. SeekToFrame and StepFrame pause first if playing, show
  // the frame (the first or last for numbers beyond) before they return,
  // and do nothing when nothing is loaded.
  void SeekToFrame(qint32 frame);
  void StepFrame(qint32 frames);
  qint32 GetCurrentFrame() const;
  qint32 GetFrameCount() const;
  qint32 GetFrameTime() const;

  // Download limits for "http://" names.
  void setHttpLimits(int timeoutMs, qint64 maxBytes) { m_fetcher = HttpFetcher(timeoutMs, maxBytes); }
  Player& player() { return m_player; }
  const QString& lastError() const { return m_error; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void showChanges();
  void repaintAll();
  QRegion regionOf(const Damage& damage, const Picture& picture) const;
  void scaleInto(const QRegion& region, const Picture& picture);
  void schedule();
  bool load(const QString& name);

  Player m_player;
  HttpFetcher m_fetcher;
  QTimer m_frameTimer;
  QString m_error;
  QImage m_scaled;             // the picture as painted at the control's size
  PicturePtr m_scaledPicture;  // the picture m_scaled shows
  bool m_scaledValid = false;  // m_scaled is up to date with m_scaledPicture
  PlayState m_lastState = PS_NONE;  // as the last refresh found it
  bool m_loading = false;
  std::atomic<bool> m_refreshPosted{false};
};

}  // namespace zyr
