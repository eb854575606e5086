/*
 * Ties a Reader, a FramePipeline and, when needed, a BackwardFrames to a Clock. m_starts maps
 * playback time to a frame, and positions past the first cycle carry m_cycleBase. advance() turns
 * elapsed time into a target position and fetch() takes that picture from the pipeline, gathering
 * damage that takeDamage() hands to the painter. Seeking back shows frames made behind and marks
 * the pipeline behind, so play() or a later seek restarts decoding after the frame shown. Most
 * calls return early while the state is PS_NONE.
 */
#include "zyr/player/Player.h"

#include <algorithm>

namespace zyr {

Player::Player(std::shared_ptr<const Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {}

Player::~Player() { close(); }

void Player::close() {
  // Both are reset before the rest; the pipeline's thread calls m_onReady through this.
  m_backward.reset();
  m_pipeline.reset();
  m_reader.reset();
  m_first.reset();
  m_picture.reset();
  // The next paint redraws everything.
  m_damage.markAll();
  m_starts.clear();
  m_state = PS_NONE;
}

Status Player::open(std::shared_ptr<const ByteSource> source, const Limits& limits) {
  close();
  m_error.clear();
  auto reader = std::make_shared<Reader>();
  Status status = reader->open(std::move(source), limits);
  std::unique_ptr<Decoder> decoder;
  if (status) {
    decoder = std::make_unique<Decoder>(reader);
    // Decoding frame 0 here makes a file whose first frame fails fail open() itself.
    status = decoder->seek(0);
  }
  if (!status) {
    m_error = status.text();
    return status;
  }
  m_reader = reader;
  m_starts.assign(1, 0);
  // frameCount + 1 entries: durations 100 and 50 give 0, 100, 150.
  for (const FrameInfo& f : reader->frames()) m_starts.push_back(m_starts.back() + f.durationMs);
  // Copied before the decoder moves into the pipeline; it is position 0, so the pipeline starts at
  // 1.
  m_first = FramePipeline::copyOf(*decoder, 0);
  m_pipeline = std::make_unique<FramePipeline>(std::move(decoder), [this] {
    if (m_onReady) m_onReady();
  });
  m_state = PS_PAUSED;
  restartFromFirst();
  return Status::ok();
}

std::uint32_t Player::currentFrame() const { return m_picture ? m_picture->frame : 0; }

std::uint32_t Player::frameCount() const { return m_reader ? m_reader->frameCount() : 0; }

std::int64_t Player::frameStartMs(std::uint32_t frame) const {
  if (m_starts.empty()) return 0;
  // Clamped so the frame count gives the end of the last frame.
  return m_starts[std::min<std::size_t>(frame, m_starts.size() - 1)];
}

void Player::restartFromFirst() {
  // Damage only when the picture on screen changes.
  if (m_picture != m_first) m_damage.markAll();
  m_picture = m_first;
  m_pictureFromPipeline = false;
  m_shownPosition = 0;
  m_target = 0;
  m_cycleBase = 0;
  m_elapsed = {};
  m_cycleStart = m_clock->now();
  m_counted = false;
  m_pipelineBehind = false;
  m_pipeline->restart(1);
}

void Player::play() {
  if (m_state == PS_NONE || m_state == PS_PLAYING) return;
  if (m_state == PS_FINISHED) restartFromFirst();
  // After frames shown from behind, the pipeline holds other frames; it restarts right after the
  // target.
  if (m_pipelineBehind) {
    m_pipeline->restart(m_target + 1);
    m_pipelineBehind = false;
  }
  // Shifting the start back by the paused time resumes the clock where it stopped.
  m_cycleStart = m_clock->now() - m_elapsed;
  m_state = PS_PLAYING;
  ++m_stats.due;
  m_counted = false;
}

void Player::pause() {
  if (m_state != PS_PLAYING) return;
  // advance() may have finished playback, which then stays finished.
  advance();
  if (m_state != PS_PLAYING) return;
  m_elapsed = m_clock->now() - m_cycleStart;
  m_state = PS_PAUSED;
}

void Player::rewind() {
  if (m_state == PS_NONE) return;
  restartFromFirst();
  if (m_state == PS_FINISHED) m_state = PS_PAUSED;
}

bool Player::seekToFrame(std::uint32_t frame, std::chrono::milliseconds timeout) {
  if (m_state == PS_NONE) return false;
  pause();
  frame = std::min(frame, frameCount() - 1);
  m_state = PS_PAUSED;
  // The paused time moves to the frame's start so play() resumes from it.
  m_elapsed = msToDuration(m_starts[frame]);
  const std::uint32_t due = dueFrame();
  if (frame == 0) {
    restartFromFirst();
    return true;
  }
  if (frame == due && !m_pipelineBehind) return waitForPicture(timeout);
  // Back, or on from a frame reached backwards: the frames made behind
  // serve when they hold it.
  const bool behindPays = BackwardFrames::capacityFor(m_reader->canvasBytes()) > 0;
  // Going back waits for the frame; going on from a frame reached backwards only uses one already
  // made.
  if (behindPays && (frame < due || m_pipelineBehind) && showFromBehind(frame, frame < due, timeout)) return true;
  showFromPipeline(frame);
  return waitForPicture(timeout);
}

bool Player::showFromBehind(std::uint32_t frame, bool wait, std::chrono::milliseconds timeout) {
  if (!m_backward) m_backward = std::make_unique<BackwardFrames>(m_reader);
  PicturePtr picture = wait ? m_backward->take(frame, timeout) : m_backward->find(frame);
  if (!picture) return false;
  // Not from the pipeline: what changed against the picture before is not known.
  m_damage.markAll();
  m_picture = std::move(picture);
  m_pictureFromPipeline = false;
  m_cycleBase = 0;
  // Frames made behind count from the first cycle.
  m_target = m_shownPosition = frame;
  m_pipelineBehind = true;
  return true;
}

// Frames ahead of the due one come from what the pipeline decoded ahead (it
// skips to the key frame of one far ahead); any other is decoded again from
// its key frame, counting positions from this cycle.
void Player::showFromPipeline(std::uint32_t frame) {
  const std::int64_t position = m_cycleBase + frame;
  // Ahead in this cycle: raising the target is enough, and the pipeline skips ahead to it.
  if (position > m_target && !m_pipelineBehind) {
    m_target = position;
    return;
  }
  m_cycleBase = 0;
  m_target = frame;
  m_pipelineBehind = false;
  m_pipeline->restart(frame);
}

bool Player::stepFrames(std::int64_t delta, std::chrono::milliseconds timeout) {
  if (m_state == PS_NONE) return false;
  pause();
  const std::int64_t last = std::int64_t(frameCount()) - 1;
  // For example, due frame 2 with delta -5 clamps to 0.
  return seekToFrame(std::uint32_t(std::clamp<std::int64_t>(dueFrame() + delta, 0, last)), timeout);
}

PlayState Player::state() {
  advance();
  return m_state;
}

std::uint32_t Player::frameAt(Clock::duration elapsed) const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The last start is left out so any time past the end gives the last frame. With starts 0, 100,
  // 150: 120 ms and 200 ms both give frame 1.
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end() - 1, ms);
  return std::uint32_t(after - m_starts.begin() - 1);
}

void Player::moveTo(std::int64_t position) {
  if (position == m_target) return;
  // Skipped positions count as due too.
  m_stats.due += position - m_target;
  m_target = position;
  m_counted = false;
}

bool Player::advance() {
  if (m_state == PS_PLAYING) {
    const std::int64_t frames = m_reader->frameCount();
    Clock::duration elapsed = m_clock->now() - m_cycleStart;
    if (elapsed >= total()) {
      if (m_loop) {
        // With 150 ms total and 320 ms elapsed, 2 cycles pass: the start moves 300 ms on, the base
        // two cycles of frames, leaving 20 ms.
        const auto cycles = elapsed / total();
        m_cycleStart += cycles * total();
        m_cycleBase += cycles * frames;
        elapsed -= cycles * total();
      } else {
        m_state = PS_FINISHED;
        m_elapsed = total();
        // One tick before the end lands on the last frame.
        elapsed = total() - Clock::duration(1);
      }
    }
    moveTo(m_cycleBase + frameAt(elapsed));
  }
  const PicturePtr before = m_picture;
  fetch();
  return m_picture != before;
}

void Player::fetch() {
  if (!m_pipeline) return;
  if (m_shownPosition != m_target) {
    if (PicturePtr next = m_pipeline->take(m_target, &m_damage)) {
      // The pipeline tells changes since the picture it gave last, which
      // the first frame's own copy or a frame made behind is not.
      if (!m_pictureFromPipeline) m_damage.markAll();
      m_picture = std::move(next);
      m_pictureFromPipeline = true;
      m_shownPosition = m_target;
    }
  }
  // A frame that cannot be decoded ends playback on the last good picture.
  const std::int64_t failed = m_pipeline->failedAt(&m_error);
  // A failure at or before the target ends playback; setting the target to the shown position
  // stops further takes.
  if (failed >= 0 && failed <= m_target && m_state != PS_NONE) {
    m_state = PS_FINISHED;
    m_elapsed = total();
    m_target = m_shownPosition;
  }
}

Damage Player::takeDamage() {
  Damage damage;
  std::swap(damage, m_damage);
  return damage;
}

std::optional<Clock::duration> Player::timeToNextFrame() const {
  if (m_state != PS_PLAYING) return std::nullopt;
  // The frame within this cycle; m_starts at the next index is when it ends.
  const std::uint32_t frame = std::uint32_t(m_target - m_cycleBase);
  const Clock::time_point due = m_cycleStart + msToDuration(m_starts[frame + 1]);
  return std::max(Clock::duration::zero(), due - m_clock->now());
}

bool Player::waitForPicture(std::chrono::milliseconds timeout) {
  advance();
  if (!m_pipeline || m_shownPosition == m_target) return true;
  m_pipeline->waitFor(m_target, timeout);
  advance();
  // True only when the picture arrived in time.
  return m_shownPosition == m_target;
}

void Player::resetStats() {
  m_stats = {};
  // The frame on screen now counts when it has yet to be painted.
  if (m_state == PS_PLAYING && !m_counted) m_stats.due = 1;
}

void Player::notePainted() {
  // Each target counts once, when painted with its picture shown; on time only if painted before
  // the next frame is due.
  if (m_state != PS_PLAYING || m_counted || m_shownPosition != m_target) return;
  m_counted = true;
  const auto next = timeToNextFrame();
  if (next && *next > Clock::duration::zero()) ++m_stats.onTime;
}

}  // namespace zyr
