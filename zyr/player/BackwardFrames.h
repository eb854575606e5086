#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "zyr/format/Decoder.h"
#include "zyr/player/Picture.h"

namespace zyr {

// Pictures of the frames just before the one a user stepped back to,
// decoded ahead on a thread of its own. A frame behind the one shown can
// only be reached from its key frame; decoding a batch of them on one such
// pass, while the user looks at the ones already made, keeps stepping back
// as quick as stepping forward.
class BackwardFrames {
 public:
  explicit BackwardFrames(std::shared_ptr<const Reader> reader);
  ~BackwardFrames();
  BackwardFrames(const BackwardFrames&) = delete;
  BackwardFrames& operator=(const BackwardFrames&) = delete;

  // The picture of `frame`, waiting at most `timeout` for it; from then on
  // the frames before it are made ahead. Null when it was not ready in time
  // or cannot be decoded.
  PicturePtr take(std::uint32_t frame, std::chrono::milliseconds timeout);
  // The picture of `frame` if it is kept, without waiting.
  PicturePtr find(std::uint32_t frame) const;

  // How many pictures of this size are kept (half of them are made on one
  // pass from a key frame): as many as fit in 128 MiB, up to 32. 0 when not
  // even two fit: such pictures are not worth a second decoder.
  static std::size_t capacityFor(std::size_t pictureBytes);

 private:
  struct Range {
    std::uint32_t first = 0, last = 0;
    bool empty = true;
  };
  void run();
  Range nextRangeLocked() const;
  std::size_t keptBelowLocked(std::uint32_t frame) const;
  void keepLocked(std::uint32_t frame, PicturePtr picture);
  bool make(const Range& range);

  static constexpr std::size_t kMaxPictures = 32;
  static constexpr std::size_t kKeptBytes = std::size_t{128} << 20;

  std::shared_ptr<const Reader> m_reader;
  Decoder m_decoder;  // the thread's own
  std::size_t m_capacity;
  std::size_t m_batch;

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;  // for the thread
  std::condition_variable m_made;  // for take()
  std::map<std::uint32_t, PicturePtr> m_kept;
  std::int64_t m_at = -1;         // the frame stepped back to last
  std::int64_t m_requested = -1;  // the frame take() waits for
  std::int64_t m_failed = -1;     // a frame that could not be decoded
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace zyr
