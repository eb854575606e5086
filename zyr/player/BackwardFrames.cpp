#include "zyr/player/BackwardFrames.h"

#include <algorithm>

#include "zyr/player/FramePipeline.h"

namespace zyr {

BackwardFrames::BackwardFrames(std::shared_ptr<const Reader> reader)
    : m_reader(reader),
      m_decoder(std::move(reader)),
      m_capacity(capacityFor(m_reader->canvasBytes())),
      m_batch(std::max<std::size_t>(m_capacity / 2, 1)),
      m_thread([this] { run(); }) {}

BackwardFrames::~BackwardFrames() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

std::size_t BackwardFrames::capacityFor(std::size_t pictureBytes) {
  const std::size_t fit = std::min(kKeptBytes / std::max<std::size_t>(pictureBytes, 1), kMaxPictures);
  return fit >= 2 ? fit : 0;
}

PicturePtr BackwardFrames::take(std::uint32_t frame, std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  m_at = frame;
  m_requested = frame;
  m_wake.notify_all();
  m_made.wait_for(lock, timeout, [&] { return m_kept.count(frame) || m_failed == frame; });
  m_requested = -1;
  m_wake.notify_all();  // the frames before it are wanted now
  const auto found = m_kept.find(frame);
  return found == m_kept.end() ? nullptr : found->second;
}

PicturePtr BackwardFrames::find(std::uint32_t frame) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_kept.find(frame);
  return found == m_kept.end() ? nullptr : found->second;
}

std::size_t BackwardFrames::keptBelowLocked(std::uint32_t frame) const {
  std::size_t run = 0;
  while (run < frame && m_kept.count(frame - 1 - std::uint32_t(run))) ++run;
  return run;
}

// The frame asked for first; otherwise, when few frames before the one
// stepped back to are ready, the next batch below them. A batch never
// starts before its last frame's key frame, so it costs one pass.
BackwardFrames::Range BackwardFrames::nextRangeLocked() const {
  std::int64_t last = -1;
  if (m_requested >= 0 && !m_kept.count(std::uint32_t(m_requested))) {
    last = m_requested;
  } else if (m_at > 0) {
    const std::size_t run = keptBelowLocked(std::uint32_t(m_at));
    if (run < m_batch) last = m_at - 1 - std::int64_t(run);
  }
  if (last < 0 || last == m_failed) return {};
  const std::int64_t key = m_reader->frame(std::uint32_t(last)).keyFrame;
  const std::int64_t first = std::max(key, last - std::int64_t(m_batch) + 1);
  return {std::uint32_t(first), std::uint32_t(last), false};
}

// Over capacity, the picture farthest from the frame stepped back to goes;
// those after it count double, as stepping back goes the other way.
void BackwardFrames::keepLocked(std::uint32_t frame, PicturePtr picture) {
  m_kept[frame] = std::move(picture);
  while (m_kept.size() > m_capacity) {
    auto distance = [&](std::int64_t f) { return f > m_at ? 2 * (f - m_at) : m_at - f; };
    const auto lowest = m_kept.begin();
    const auto highest = std::prev(m_kept.end());
    m_kept.erase(distance(highest->first) >= distance(lowest->first) ? highest : lowest);
  }
}

bool BackwardFrames::make(const Range& range) {
  for (std::uint32_t frame = range.first; frame <= range.last; ++frame) {
    // The first seek goes from the key frame, each later one a frame on.
    const Status status = m_decoder.seek(frame);
    PicturePtr picture = status ? FramePipeline::copyOf(m_decoder, frame) : nullptr;
    std::lock_guard lock(m_mutex);
    if (m_stop) return false;
    if (!picture) {
      m_failed = frame;
      m_made.notify_all();
      return false;
    }
    keepLocked(frame, std::move(picture));
    m_made.notify_all();
    // A frame asked for outside this batch is made first.
    const bool elsewhere = m_requested >= 0 && (m_requested < range.first || m_requested > range.last);
    if (elsewhere && !m_kept.count(std::uint32_t(m_requested))) return true;
  }
  return true;
}

void BackwardFrames::run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    Range range;
    m_wake.wait(lock, [&] {
      range = nextRangeLocked();
      return m_stop || !range.empty;
    });
    if (m_stop) return;
    lock.unlock();
    make(range);
    lock.lock();
  }
}

}  // namespace zyr
