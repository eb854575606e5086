#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zyr/format/Decoder.h"
#include "zyr/player/Picture.h"

namespace zyr {

// What changed in the picture between two pictures taken from a pipeline:
// rectangles of the picture, or the whole of it.
struct Damage {
  bool all = false;
  std::vector<Rect> rects;

  void add(const Damage& more);
  void markAll() {
    all = true;
    rects.clear();
  }
};

// Decodes frames ahead of playback on a thread of its own, a few pictures
// deep. Positions count frames in playback order without end: position p
// is frame p mod frame count, so the sequence wraps to the first frame
// after the last. When playback has moved past the pictures it made, the
// pipeline drops them, and jumps to the nearest key frame instead of
// decoding frames nobody will see.
class FramePipeline {
 public:
  FramePipeline(std::unique_ptr<Decoder> decoder, std::function<void()> onReady);
  ~FramePipeline();
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  // Drops every picture made and decodes on from `position`.
  void restart(std::int64_t position);
  // Takes the picture for `position` when it is ready; pictures before it
  // are dropped. Null when it is not ready (yet). `damage` gains what
  // changed since the picture taken before (the whole picture after a
  // restart, or when a picture decoded in between was never queued).
  PicturePtr take(std::int64_t position, Damage* damage = nullptr);
  // Waits at most `timeout` for the picture of `position` to be ready.
  bool waitFor(std::int64_t position, std::chrono::milliseconds timeout);
  // The position whose frame could not be decoded (with the reason), or -1.
  std::int64_t failedAt(std::string* reason = nullptr) const;

  // A copy of the decoder's picture, outside the pipeline's pool.
  static PicturePtr copyOf(const Decoder& decoder, std::int64_t position);

  // How many pictures of this size wait decoded ahead (at least one), and
  // how many spare ones are kept for reuse: each as many as fit in 256 MiB,
  // so a huge picture size cannot multiply into gigabytes.
  static std::size_t queueDepthFor(std::size_t pictureBytes);
  static std::size_t spareCountFor(std::size_t pictureBytes);

 private:
  void run();
  void skipAhead(std::int64_t& position) const;
  bool readyLocked(std::int64_t position) const;
  std::unique_ptr<Picture> freshPicture();
  PicturePtr snapshot(std::int64_t position);
  void noteChanges();
  void takeUnseenLocked(std::uint64_t version, Damage& damage);
  bool refresh(Picture& picture) const;
  static void fill(Picture& picture, const Decoder& decoder, std::int64_t position);

  static constexpr std::size_t kDepth = 4;
  static constexpr std::size_t kSpares = kDepth + 2;
  static constexpr std::size_t kAheadBytes = std::size_t{256} << 20;

  std::unique_ptr<Decoder> m_decoder;
  std::function<void()> m_onReady;
  std::uint32_t m_frameCount;
  std::size_t m_depth;

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;     // for the decoding thread
  std::condition_variable m_made;     // for waitFor()
  std::deque<PicturePtr> m_queue;
  std::int64_t m_next = 0;            // the next position to decode
  std::int64_t m_wanted = 0;          // the position playback waits for
  std::int64_t m_failedAt = -1;
  std::string m_failure;
  std::uint64_t m_generation = 0;
  bool m_stop = false;

  // What each state of the decoder's picture changed against the one before,
  // so a recycled picture is brought up to date by copying only that.
  struct Change {
    std::uint64_t version;
    bool all;
    std::vector<Rect> rects;
  };
  static constexpr std::size_t kHistory = 32;
  static constexpr std::size_t kMaxDamageRects = 4096;  // past this, the whole picture
  std::deque<Change> m_history;       // decoding thread only
  std::deque<Change> m_unseen;        // every change since the picture taken last (m_mutex)
  std::size_t m_unseenRects = 0;
  std::uint64_t m_allThrough = 0;     // changes up to this version were too many to list
  std::uint64_t m_takenVersion = 0;
  std::uint64_t m_version = 0;
  bool m_canvasOpaque = true;

  struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Picture>> free;
    std::size_t capacity = 0;
  };
  std::shared_ptr<Pool> m_pool = std::make_shared<Pool>();
  std::thread m_thread;
};

}  // namespace zyr
