#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zyr/format/Reader.h"
#include "zyr/player/BackwardFrames.h"
#include "zyr/player/Clock.h"
#include "zyr/player/FramePipeline.h"
#include "zyr/player/PlayState.h"

namespace zyr {

// How well playback kept time since the last reset: frames whose time came
// (skipped ones included) and frames painted before their time was over.
struct PlaybackStats {
  std::int64_t due = 0;
  std::int64_t onTime = 0;
};

// Plays one ZYR file against a monotonic clock. Frame i is due when the
// durations of the frames before it have passed since playback started; the
// player always shows the frame that is due now, so frames whose time has
// passed unseen are skipped rather than shown late. A thread decodes ahead.
//
// Not thread-safe: one thread (the control's) calls everything. Only the
// ready callback comes from the decoding thread.
class Player {
 public:
  explicit Player(std::shared_ptr<const Clock> clock = nullptr);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Loads a file and shows its first frame, paused. On failure nothing is
  // loaded (PS_NONE) and the Status says why.
  Status open(std::shared_ptr<const ByteSource> source, const Limits& limits = {});
  void close();

  void setLoop(bool loop) { m_loop = loop; }
  bool loop() const { return m_loop; }
  void play();
  void pause();
  void rewind();
  PlayState state();

  // Brings the shown frame up to the clock. True when the picture changed.
  bool advance();
  // The picture to show now; null when nothing is loaded.
  const PicturePtr& picture() const { return m_picture; }
  // What changed in picture() since the last call: rectangles of the
  // picture, or the whole of it (a new file, a rewind, a jump).
  Damage takeDamage();
  // How long until the next frame is due, while playing.
  std::optional<Clock::duration> timeToNextFrame() const;
  // Waits (bounded) until the picture of the due frame is decoded, then advances.
  bool waitForPicture(std::chrono::milliseconds timeout);
  // Called on the decoding thread when a picture playback waits for is
  // ready, or a frame fails to decode.
  void setReadyCallback(std::function<void()> callback) { m_onReady = std::move(callback); }

  const Reader* reader() const { return m_reader.get(); }
  // The frame of the picture shown; 0 when nothing is loaded.
  std::uint32_t currentFrame() const;
  // How many frames the file holds; 0 when nothing is loaded.
  std::uint32_t frameCount() const;
  // When frame `frame` starts within the animation, in ms.
  std::int64_t frameStartMs(std::uint32_t frame) const;

  // Frame by frame: each pauses first if playing, goes to the frame (the
  // last one for a number past it) and waits at most `timeout` for its
  // picture. A later Play goes on from the start of that frame. False when
  // nothing is loaded or the picture was not ready in time (it shows when
  // it is).
  bool seekToFrame(std::uint32_t frame, std::chrono::milliseconds timeout);
  // Moves `delta` frames from the frame due now, stopping at the first and
  // the last frame.
  bool stepFrames(std::int64_t delta, std::chrono::milliseconds timeout);
  const std::string& lastError() const { return m_error; }

  void notePainted();
  PlaybackStats stats() const { return m_stats; }
  void resetStats();

 private:
  Clock::duration msToDuration(std::int64_t ms) const { return std::chrono::milliseconds(ms); }
  Clock::duration total() const { return msToDuration(m_starts.back()); }
  std::uint32_t frameAt(Clock::duration elapsed) const;
  void restartFromFirst();
  void fetch();
  void moveTo(std::int64_t position);
  std::uint32_t dueFrame() const { return std::uint32_t(m_target - m_cycleBase); }
  bool showFromBehind(std::uint32_t frame, bool wait, std::chrono::milliseconds timeout);
  void showFromPipeline(std::uint32_t frame);

  std::shared_ptr<const Clock> m_clock;
  std::shared_ptr<const Reader> m_reader;
  std::unique_ptr<FramePipeline> m_pipeline;
  std::unique_ptr<BackwardFrames> m_backward;  // made on the first step back
  bool m_pipelineBehind = false;  // the picture came from m_backward: the pipeline is elsewhere
  std::function<void()> m_onReady;
  std::vector<std::int64_t> m_starts;  // start of each frame in ms; one more entry: the total
  PicturePtr m_first;
  PicturePtr m_picture;
  Damage m_damage;                     // since the last takeDamage()
  bool m_pictureFromPipeline = false;  // m_picture is the one the pipeline gave last
  std::int64_t m_shownPosition = 0;    // position of m_picture
  std::int64_t m_target = 0;           // position due now
  std::int64_t m_cycleBase = 0;        // position of the first frame in the current cycle
  Clock::time_point m_cycleStart{};    // when the current cycle's first frame was due
  Clock::duration m_elapsed{};         // place in the cycle while not playing
  PlayState m_state = PS_NONE;
  bool m_loop = false;
  bool m_counted = false;
  std::string m_error;
  PlaybackStats m_stats;
};

}  // namespace zyr
