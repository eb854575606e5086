/*
 * A background thread seeks the decoder position by position, wrapping modulo the frame count,
 * records what each seek changed, and copies the decoder's picture into pooled buffers queued for
 * playback. take() and waitFor() run on the caller's thread under m_mutex and raise m_wanted,
 * which lets the thread jump ahead to a key frame; take() also hands back every change since the
 * picture taken before it. restart() bumps m_generation so the result of a seek already in flight
 * is thrown away. Picture buffers return to a shared pool through a deleter holding only a weak
 * pointer, so pictures outliving the pipeline are freed instead.
 */
#include "zyr/player/FramePipeline.h"

#include <algorithm>
#include <cstring>

namespace zyr {
namespace {

// Word by word, so the compiler can vectorise it: alpha is the high byte.
bool allOpaque(const std::uint8_t* pixels, std::size_t bytes) {
  // All bits start set and every word is ANDed in, so the high byte stays 0xFF only when every
  // pixel's alpha is 0xFF; one pixel with alpha 0x80 leaves at most 0x80 there and the result is
  // false.
  std::uint32_t all = 0xFFFFFFFFu;
  for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
    std::uint32_t word;
    std::memcpy(&word, pixels + i, 4);
    all &= word;
  }
  return (all >> 24) == 0xFF;
}

// Row y of a rectangle starts at y * stride + x * 4. It is called only while the canvas was
// opaque, so unchanged pixels are known opaque; an empty list gives true.
bool rectsOpaque(const std::uint8_t* canvas, std::size_t stride, const std::vector<Rect>& rects) {
  for (const Rect& r : rects)
    for (std::uint32_t y = r.y; y < r.y + r.h; ++y)
      if (!allOpaque(canvas + y * stride + std::size_t(r.x) * 4, std::size_t(r.w) * 4)) return false;
  return true;
}

}  // namespace

FramePipeline::FramePipeline(std::unique_ptr<Decoder> decoder, std::function<void()> onReady)
    : m_decoder(std::move(decoder)),
      m_onReady(std::move(onReady)),
      m_frameCount(m_decoder->reader().frameCount()),
      m_depth(queueDepthFor(m_decoder->reader().canvasBytes())),
      m_thread([this] { run(); }) {
  // The decoding thread is already running, so the capacity is set under the pool's lock; until
  // then it is 0 and any released buffer is freed rather than kept.
  const std::lock_guard lock(m_pool->mutex);
  m_pool->capacity = spareCountFor(m_decoder->reader().canvasBytes());
}

// With 256 MiB ahead, a 100 MiB picture gives 2, a 300 MiB one gives 0 clamped up to 1, and small
// pictures stop at 4.
std::size_t FramePipeline::queueDepthFor(std::size_t pictureBytes) {
  return std::clamp<std::size_t>(kAheadBytes / std::max<std::size_t>(pictureBytes, 1), 1, kDepth);
}

// Unlike the queue depth this may be 0: pictures over 256 MiB keep no spares.
std::size_t FramePipeline::spareCountFor(std::size_t pictureBytes) {
  return std::min(kSpares, kAheadBytes / std::max<std::size_t>(pictureBytes, 1));
}

FramePipeline::~FramePipeline() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

// Clearing m_failedAt lets the thread decode again, since its wait needs it negative; the new
// generation makes it drop a picture it was still making for the old position.
void FramePipeline::restart(std::int64_t position) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_next = position;
    m_wanted = position;
    m_failedAt = -1;
    ++m_generation;
  }
  m_wake.notify_all();
}

void Damage::add(const Damage& more) {
  // Once the whole picture counts, rectangles add nothing and stay cleared.
  if (all) return;
  if (more.all) return markAll();
  rects.insert(rects.end(), more.rects.begin(), more.rects.end());
}

// Earlier pictures are dropped even when `position` itself is not queued yet; the notify wakes the
// thread, as the queue may now have room.
PicturePtr FramePipeline::take(std::int64_t position, Damage* damage) {
  PicturePtr found;
  {
    std::lock_guard lock(m_mutex);
    if (position > m_wanted) m_wanted = position;
    while (!m_queue.empty() && m_queue.front()->position < position) m_queue.pop_front();
    if (!m_queue.empty() && m_queue.front()->position == position) {
      found = m_queue.front();
      m_queue.pop_front();
      Damage taken;
      // Changes behind pictures dropped unseen are folded in too, since every change up to the
      // taken version is consumed.
      takeUnseenLocked(found->version, taken);
      if (damage) damage->add(taken);
    }
  }
  m_wake.notify_all();
  return found;
}

// The pictures are states of one decoder picture, so what changed between
// two of them is every change the decoder made in between.
void FramePipeline::takeUnseenLocked(std::uint64_t version, Damage& damage) {
  // Some change after the last taken picture was discarded as too many to list. For example, taken
  // version 5, overflow at version 8 sets m_allThrough to 8, and taking version 9 marks the whole
  // picture.
  if (m_allThrough > m_takenVersion) damage.markAll();
  m_takenVersion = version;
  // Changes newer than the taken picture stay for the next take; versions rise by one per seek.
  while (!m_unseen.empty() && m_unseen.front().version <= version) {
    Change& change = m_unseen.front();
    if (change.all) damage.markAll();
    else if (!damage.all) damage.rects.insert(damage.rects.end(), change.rects.begin(), change.rects.end());
    m_unseenRects -= change.rects.size();
    m_unseen.pop_front();
  }
}

bool FramePipeline::readyLocked(std::int64_t position) const {
  for (const PicturePtr& p : m_queue)
    if (p->position == position) return true;
  // A failure at or before `position` also counts as ready, so waitFor stops waiting for a frame
  // that will never come.
  return m_failedAt >= 0 && m_failedAt <= position;
}

bool FramePipeline::waitFor(std::int64_t position, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  if (position > m_wanted) m_wanted = position;
  m_wake.notify_all();
  // False when the timeout passed first.
  return m_made.wait_for(lock, timeout, [&] { return readyLocked(position); });
}

std::int64_t FramePipeline::failedAt(std::string* reason) const {
  std::lock_guard lock(m_mutex);
  if (reason) *reason = m_failure;
  return m_failedAt;
}

// When playback has moved on, start again from the key frame of the frame
// it wants, if that is ahead of where decoding stands.
void FramePipeline::skipAhead(std::int64_t& position) const {
  // Only ever moves forward. With 10 frames, m_wanted 23 and frame 3 keyed at 0, key is 20;
  // decoding at 15 jumps to 20, skipping 15 to 19.
  if (m_wanted <= position) return;
  const std::int64_t cycleStart = m_wanted - m_wanted % m_frameCount;
  const std::int64_t key = cycleStart + m_decoder->reader().frame(std::uint32_t(m_wanted % m_frameCount)).keyFrame;
  if (key > position) position = key;
}

std::unique_ptr<Picture> FramePipeline::freshPicture() {
  std::lock_guard lock(m_pool->mutex);
  // A new picture has no pixels, so refresh() fails on its size and fill() copies everything.
  if (m_pool->free.empty()) return std::make_unique<Picture>();
  std::unique_ptr<Picture> picture = std::move(m_pool->free.back());
  m_pool->free.pop_back();
  return picture;
}

void FramePipeline::fill(Picture& picture, const Decoder& decoder, std::int64_t position) {
  const Reader& reader = decoder.reader();
  picture.position = position;
  picture.frame = std::uint32_t(decoder.current());
  picture.width = reader.width();
  picture.height = reader.height();
  picture.pixels.resize(reader.canvasBytes());
  std::memcpy(picture.pixels.data(), decoder.pixels(), picture.pixels.size());
  picture.opaque = allOpaque(picture.pixels.data(), picture.pixels.size());
}

PicturePtr FramePipeline::copyOf(const Decoder& decoder, std::int64_t position) {
  auto picture = std::make_shared<Picture>();
  fill(*picture, decoder, position);
  return picture;
}

// Records what the last seek changed in the decoder's picture.
void FramePipeline::noteChanges() {
  // Versions start at 1, one per seek, failed seeks included, so the records track every state of
  // the decoder's picture.
  Change change{++m_version, false, {}};
  change.all = m_decoder->takeChanges(change.rects);
  const std::size_t stride = m_decoder->stride();
  // A whole-picture change, or a canvas already known not opaque, needs a full scan; changed
  // rectangles cannot make other pixels opaque again.
  if (change.all || !m_canvasOpaque)
    m_canvasOpaque = allOpaque(m_decoder->pixels(), stride * m_decoder->reader().height());
  else
    m_canvasOpaque = rectsOpaque(m_decoder->pixels(), stride, change.rects);
  {
    std::lock_guard lock(m_mutex);
    // Too many rectangles to be worth keeping apart count as the whole picture.
    if (m_unseenRects + change.rects.size() > kMaxDamageRects) {
      m_unseen.clear();
      m_unseenRects = 0;
      m_allThrough = change.version;
    } else {
      m_unseenRects += change.rects.size();
      m_unseen.push_back(change);
    }
  }
  // m_history is touched only by the decoding thread, so it needs no lock; the last 32 changes are
  // kept.
  m_history.push_back(std::move(change));
  if (m_history.size() > kHistory) m_history.pop_front();
}

// Brings a recycled picture up to the decoder's by copying only what changed
// since the state it holds; false when that is not known.
bool FramePipeline::refresh(Picture& picture) const {
  // Every change after the picture's version must still be held: with versions 10 to 41 kept, a
  // picture at 9 can be brought up, one at 8 cannot.
  if (picture.pixels.size() != m_decoder->reader().canvasBytes() || m_history.empty() ||
      picture.version + 1 < m_history.front().version || picture.version >= m_version)
    return false;
  const std::size_t stride = m_decoder->stride();
  for (const Change& change : m_history) {
    if (change.version <= picture.version) continue;
    // A whole-picture change cannot be copied by rectangles; fill() then overwrites whatever was
    // copied so far.
    if (change.all) return false;
    for (const Rect& r : change.rects)
      for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
        const std::size_t at = y * stride + std::size_t(r.x) * 4;
        std::memcpy(picture.pixels.data() + at, m_decoder->pixels() + at, std::size_t(r.w) * 4);
      }
  }
  return true;
}

PicturePtr FramePipeline::snapshot(std::int64_t position) {
  std::unique_ptr<Picture> picture = freshPicture();
  if (refresh(*picture)) {
    picture->position = position;
    picture->frame = std::uint32_t(m_decoder->current());
    // Opacity comes from noteChanges() instead of a new scan.
    picture->opaque = m_canvasOpaque;
  } else {
    fill(*picture, *m_decoder, position);
  }
  picture->version = m_version;
  // Buffers go back to the pool when the last user lets go of them.
  std::weak_ptr<Pool> pool = m_pool;
  // When the pipeline is gone or the pool is full, `owned` frees the picture; the cast is needed
  // because PicturePtr points to const.
  return PicturePtr(picture.release(), [pool](const Picture* done) {
    std::unique_ptr<Picture> owned(const_cast<Picture*>(done));
    if (auto alive = pool.lock()) {
      std::lock_guard lock(alive->mutex);
      if (alive->free.size() < alive->capacity) alive->free.push_back(std::move(owned));
    }
  });
}

void FramePipeline::run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    // Sleeps while the queue is full, or after a failure until restart().
    m_wake.wait(lock, [&] { return m_stop || (m_queue.size() < m_depth && m_failedAt < 0); });
    if (m_stop) return;
    std::int64_t position = m_next;
    skipAhead(position);
    const std::uint64_t generation = m_generation;
    lock.unlock();
    Status status = m_decoder->seek(std::uint32_t(position % m_frameCount));
    // Runs even after a failed seek, so the change records follow the decoder's every state.
    noteChanges();
    PicturePtr picture = status ? snapshot(position) : nullptr;
    lock.lock();
    // A restart happened meanwhile: the picture belongs to the old sequence and m_next stays as
    // restart() set it.
    if (generation != m_generation) continue;
    m_next = position + 1;
    // Playback takes pictures made ahead when their time comes; only one
    // it already waits for, or a failure, is worth waking it.
    const bool awaited = !status || position <= m_wanted;
    if (!status) {
      m_failedAt = position;
      m_failure = status.text();
    } else if (position >= m_wanted) {
      m_queue.push_back(std::move(picture));
    }
    m_made.notify_all();
    if (!awaited) continue;
    // The callback runs without the lock, so it may call take() or waitFor() without deadlock.
    lock.unlock();
    if (m_onReady) m_onReady();
    lock.lock();
  }
}

}  // namespace zyr
