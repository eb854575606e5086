/*
 * Implements the player control: it maps dispatch identifiers to operations on a Player, loads
 * files or downloads into it and keeps its picture painted. Most operations end in refresh, which
 * compares the player's picture with the one last scaled and rescales only the changed parts into
 * a cached image. refresh also restarts the frame timer for the next frame and signals the end of
 * playback once. The frame timer and the player's ready callback call refresh too. paintEvent
 * copies the cached image to the screen and rebuilds it whole when it is stale or the size
 * changed.
 */
#include "zyr/control/PlayerControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zyr/control/ControlRegistry.h"
#include "zyr/control/DispatchIds.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/MemorySource.h"

namespace zyr {
namespace {

// Bytes of the bitmap header that CaptureFrame writes before the pixels.
constexpr int kBitmapHeaderSize = 40;
// How long a seek waits for its picture before it returns; the picture shows
// when it comes.
constexpr std::chrono::milliseconds kSeekWait{2000};

void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
  // Lowest byte first: the value 40 in 4 bytes writes 28 00 00 00.
  for (int i = 0; i < bytes; ++i) at[i] = std::uint8_t(value >> (8 * i));
}

void writeBitmapHeader(std::uint8_t* at, std::uint32_t width, std::uint32_t height) {
  std::memset(at, 0, kBitmapHeaderSize);
  putLe(at, kBitmapHeaderSize, 4);        // biSize
  putLe(at + 4, width, 4);                // biWidth
  putLe(at + 8, height, 4);               // biHeight > 0: rows bottom-up
  putLe(at + 12, 1, 2);                   // biPlanes
  putLe(at + 14, 32, 2);                  // biBitCount
  putLe(at + 20, width * height * 4, 4);  // biSizeImage; biCompression (16) stays 0
}

// A missing argument gives null, which CaptureFrame turns into a result of 0.
void* pointerArg(const QVariantList& args, int i) { return args.value(i).value<void*>(); }

// The bytes of a file name given as text: UTF-8, except that a lone
// surrogate U+DC80..U+DCFF stands for the byte 0x80..0xFF of a name that is
// not UTF-8 (valid UTF-8 never decodes to one).
QByteArray fileNameBytes(const QString& name) {
  QByteArray bytes;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i].unicode();
    // A low surrogate right after a high one is half of a real character and is encoded normally.
    const bool escape = unit >= 0xDC80 && unit <= 0xDCFF &&
                        (i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode()));
    if (!escape) continue;
    // Example: "a" followed by U+DCE9 gives the byte "a" followed by the byte 0xE9.
    bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
    bytes += static_cast<char>(unit - 0xDC00);
    runStart = i + 1;
  }
  bytes += QStringView(name).sliced(runStart).toUtf8();
  return bytes;
}

}  // namespace

QUuid PlayerControl::classId() { return QUuid(QStringLiteral("{1B965C42-9CE2-4F84-BFAD-C38884DCA015}")); }

void PlayerControl::registerClass() {
  ControlRegistry::registerClass(classId(), [](QWidget* parent) -> DispatchControl* {
    return new PlayerControl(parent);
  });
}

PlayerControl::PlayerControl(QWidget* parent) : DispatchControl(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_frameTimer.setSingleShot(true);
  m_frameTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_frameTimer, &QTimer::timeout, this, &PlayerControl::refresh);
  // Pictures decoded late wake the control through its event queue.
  m_player.setReadyCallback([this] {
    // Only one queued refresh is pending at a time; calls that come before it runs are folded into
    // it.
    if (m_refreshPosted.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] {
      // Cleared before refreshing, so a picture that becomes ready during the refresh posts
      // another one.
      m_refreshPosted = false;
      refresh();
    }, Qt::QueuedConnection);
  });
}

PlayerControl::~PlayerControl() { m_player.close(); }

QVariant PlayerControl::invoke(int dispid, const QVariantList& args) {
  switch (dispid) {
    case DISPID_SETFILENAME:
      // A call with the wrong number of arguments returns an invalid QVariant and does nothing.
      if (args.size() != 1) return {};
      SetFileName(args[0].toString());
      return QVariant(true);
    case DISPID_SETLOOP:
      if (args.size() != 1) return {};
      SetLoop(args[0].toInt());
      return QVariant(true);
    // Getters ignore any arguments given.
    case DISPID_GETWIDTH: return QVariant::fromValue<qint16>(GetWidth());
    case DISPID_GETHEIGHT: return QVariant::fromValue<qint16>(GetHeight());
    case DISPID_GETSTATE: return QVariant::fromValue<qint16>(GetState());
    case DISPID_PAUSE: Pause(); return QVariant(true);
    case DISPID_PLAY: Play(); return QVariant(true);
    case DISPID_REWIND: Rewind(); return QVariant(true);
    case DISPID_CAPTUREFRAME:
      if (args.size() != 2) return {};
      // The size and the buffer arrive as void* inside the QVariants.
      return QVariant::fromValue<qint32>(CaptureFrame(static_cast<qint32*>(pointerArg(args, 0)),
                                                      static_cast<qint32*>(pointerArg(args, 1))));
    case DISPID_QUERYSTRING: return QVariant(QueryString());
    case DISPID_SEEKTOFRAME:
      if (args.size() != 1) return {};
      SeekToFrame(args[0].toInt());
      return QVariant(true);
    case DISPID_GETCURRENTFRAME: return QVariant::fromValue<qint32>(GetCurrentFrame());
    case DISPID_GETFRAMECOUNT: return QVariant::fromValue<qint32>(GetFrameCount());
    case DISPID_STEPFRAME:
      if (args.size() != 1) return {};
      StepFrame(args[0].toInt());
      return QVariant(true);
    case DISPID_GETFRAMETIME: return QVariant::fromValue<qint32>(GetFrameTime());
    default: return {};
  }
}

void PlayerControl::SetFileName(const QString& name) {
  // A load started while another waits for the network is refused rather
  // than run inside it.
  if (m_loading) return;
  m_loading = true;
  // The old file is closed and the control repainted before the load, which may take long.
  m_frameTimer.stop();
  m_player.close();
  repaintAll();
  // On failure the player is closed again; m_error keeps the reason for QueryString.
  if (!load(name)) m_player.close();
  m_loading = false;
  repaintAll();
}

bool PlayerControl::load(const QString& name) {
  std::shared_ptr<const ByteSource> source;
  if (name.startsWith(QLatin1String("http://"))) {
    QByteArray body;
    QString error;
    if (!m_fetcher.fetch(name, body, error)) {
      m_error = error;
      return false;
    }
    source = std::make_shared<MemorySource>(body.constData(), std::size_t(body.size()));
  } else {
    std::unique_ptr<FileSource> file;
    // File names go through fileNameBytes, so escaped non-UTF-8 bytes reach the file system as
    // they were.
    Status opened = FileSource::open(fileNameBytes(name).toStdString(), file);
    if (!opened) {
      m_error = QString::fromStdString(opened.text());
      return false;
    }
    source = std::move(file);
  }
  Status status = m_player.open(std::move(source));
  // m_error is set from the open's status whether the open succeeded or not.
  m_error = QString::fromStdString(status.text());
  return status.isOk();
}

void PlayerControl::SetLoop(qint32 loop) { m_player.setLoop(loop != 0); }

qint16 PlayerControl::GetWidth() const {
  // Zero while nothing is loaded; the width is narrowed to 16 bits.
  return m_player.reader() ? qint16(m_player.reader()->width()) : qint16(0);
}

qint16 PlayerControl::GetHeight() const {
  return m_player.reader() ? qint16(m_player.reader()->height()) : qint16(0);
}

qint16 PlayerControl::GetState() {
  // Refreshed first, so a state change not yet processed, such as reaching the end, is seen and
  // signalled.
  refresh();
  return m_player.state();
}

void PlayerControl::Pause() {
  m_player.pause();
  refresh();
}

void PlayerControl::Play() {
  m_player.play();
  refresh();
}

void PlayerControl::Rewind() {
  m_player.rewind();
  refresh();
}

qint32 PlayerControl::CaptureFrame(qint32* size, qint32* buffer) {
  refresh();
  const PicturePtr& picture = m_player.picture();
  // A negative size counts as too small.
  if (!size || !buffer || !picture || *size < 0) return 0;
  const std::uint64_t rowBytes = std::uint64_t(picture->width) * 4;
  // Computed in 64 bits: a 100 by 50 frame needs 40 + 400 * 50 = 20040 bytes.
  const std::uint64_t needed = kBitmapHeaderSize + rowBytes * picture->height;
  if (needed > std::uint64_t(*size)) return 0;
  auto* out = reinterpret_cast<std::uint8_t*>(buffer);
  writeBitmapHeader(out, picture->width, picture->height);
  std::uint8_t* row = out + kBitmapHeaderSize;
  // Rows go out from the last picture row upward, matching the positive height in the header.
  for (std::uint32_t y = picture->height; y-- > 0; row += rowBytes)
    std::memcpy(row, picture->pixels.data() + y * rowBytes, rowBytes);
  return 1;
}

void PlayerControl::SeekToFrame(qint32 frame) {
  // Negative frame numbers become frame 0.
  m_player.seekToFrame(std::uint32_t(std::max(frame, 0)), kSeekWait);
  refresh();
}

void PlayerControl::StepFrame(qint32 frames) {
  m_player.stepFrames(frames, kSeekWait);
  refresh();
}

qint32 PlayerControl::GetCurrentFrame() const { return qint32(m_player.currentFrame()); }

qint32 PlayerControl::GetFrameCount() const { return qint32(m_player.frameCount()); }

qint32 PlayerControl::GetFrameTime() const {
  // Clamped to the largest 32-bit value.
  return qint32(std::min<std::int64_t>(m_player.frameStartMs(m_player.currentFrame()), INT32_MAX));
}

QString PlayerControl::QueryString() const {
  const Reader* reader = m_player.reader();
  // With nothing loaded, the result is empty before any failure and the last error otherwise.
  if (!reader) return m_error.isEmpty() ? QString() : QStringLiteral("not loaded: %1").arg(m_error);
  return QStringLiteral("ZYR 1.%1, %2 x %3, %4 frames, %5 s")
      .arg(reader->minorVersion())
      .arg(reader->width())
      .arg(reader->height())
      .arg(reader->frameCount())
      .arg(double(reader->totalDurationMs()) / 1000.0, 0, 'f', 3);
}

void PlayerControl::refresh() {
  const PlayState state = m_player.state();
  if (m_player.picture() != m_scaledPicture) showChanges();
  // True only on the transition into finished, so playbackFinished fires once per finish and not
  // on every later refresh.
  const bool ended = state == PS_FINISHED && m_lastState != PS_FINISHED;
  m_lastState = state;
  schedule();
  // Emitted after the state and the timer are settled.
  if (ended) emit playbackFinished();
}

void PlayerControl::schedule() {
  const auto next = m_player.timeToNextFrame();
  // No next frame is due: the timer stops.
  if (!next) {
    m_frameTimer.stop();
    return;
  }
  // Round up: a timer that fires before the frame is due would find nothing to do.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next).count();
  // The wait is capped at 2^30 ms to fit the int the timer takes; a frame due in 16.2 ms sets 17
  // ms.
  m_frameTimer.start(int(std::min<std::int64_t>(ms, 1 << 30)));
}

void PlayerControl::repaintAll() {
  // Marks the cache stale, so the next paint rescales the whole picture.
  m_scaledValid = false;
  update();
}

// Rescales what the new frame changed and repaints only that; the whole
// picture after a key frame, a rewind or a new file.
void PlayerControl::showChanges() {
  const Damage damage = m_player.takeDamage();
  // Partial rescaling needs a valid cache of an earlier picture to patch.
  const bool wasValid = m_scaledValid && m_scaledPicture;
  m_scaledPicture = m_player.picture();
  if (damage.all || !m_scaledPicture || !wasValid) return repaintAll();
  const QRegion region = regionOf(damage, *m_scaledPicture);
  if (region.isEmpty()) {
    // The frame changed nothing: what is on screen is it already.
    m_player.notePainted();
    return;
  }
  // The cache is updated before the repaint is requested, so the paint copies the new pixels.
  scaleInto(region, *m_scaledPicture);
  update(region);
}

// The control's pixels that the picture's changed rectangles reach once
// scaled: the smooth filter blends each pixel with its neighbours, so a
// rectangle reaches one picture pixel further on each side.
QRegion PlayerControl::regionOf(const Damage& damage, const Picture& picture) const {
  // Example: a control 200 wide and a picture 100 wide give sx 2. A change at x 10, 5 wide, gives
  // left floor(9*2)-1 = 17 and right ceil(16*2)+1 = 33.
  const double sx = double(width()) / picture.width, sy = double(height()) / picture.height;
  QRegion region;
  for (const Rect& r : damage.rects) {
    const int left = int(std::floor((double(r.x) - 1) * sx)) - 1;
    const int top = int(std::floor((double(r.y) - 1) * sy)) - 1;
    const int right = int(std::ceil((double(r.x) + r.w + 1) * sx)) + 1;
    const int bottom = int(std::ceil((double(r.y) + r.h + 1) * sy)) + 1;
    // QRect takes inclusive corners, hence the minus one; the result is clipped to the control.
    region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rect();
  }
  return region;
}

// Paints the picture scaled to the control into m_scaled, within `region`.
// Painting a part is the same filter over the same picture as painting the
// whole, so the parts fit together.
void PlayerControl::scaleInto(const QRegion& region, const Picture& picture) {
  // The image wraps the picture's pixels without copying them.
  const QImage image(picture.pixels.data(), int(picture.width), int(picture.height), int(picture.width) * 4,
                     picture.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  QPainter painter(&m_scaled);
  painter.setClipRegion(region);
  // Transparent pictures are drawn over the window colour inside the clip.
  if (!picture.opaque) painter.fillRect(rect(), palette().window());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The target is the control's rectangle in logical units; the cache's pixel ratio maps it to
  // device pixels.
  painter.drawImage(rect(), image);
}

void PlayerControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const PicturePtr& picture = m_player.picture();
  if (!picture) {
    // With nothing loaded, the cache is dropped and the control is filled with the window colour.
    m_scaled = QImage();
    m_scaledPicture.reset();
    painter.fillRect(rect(), palette().window());
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // The cache is in device pixels: a 100 by 50 control at ratio 2 gets a 200 by 100 image.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (!m_scaledValid || m_scaled.size() != pixels) {
    if (m_scaled.size() != pixels) m_scaled = QImage(pixels, QImage::Format_RGB32);
    m_scaled.setDevicePixelRatio(ratio);
    // Pending damage is discarded, since the whole picture is rescaled now.
    m_player.takeDamage();
    m_scaledPicture = picture;
    scaleInto(QRegion(rect()), *picture);
    m_scaledValid = true;
  }
  // Source mode copies the cached pixels as they are, without blending over what was there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : event->region())
    painter.drawImage(r, m_scaled, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
  m_player.notePainted();
}

void PlayerControl::resizeEvent(QResizeEvent* event) {
  // A resize makes the cache stale; paintEvent also checks the cache's size.
  m_scaledValid = false;
  DispatchControl::resizeEvent(event);
}

// The background shows through transparent pictures.
void PlayerControl::changeEvent(QEvent* event) {
  // A new palette changes the background, so the whole picture is rescaled.
  if (event->type() == QEvent::PaletteChange) repaintAll();
  DispatchControl::changeEvent(event);
}

}  // namespace zyr
