#include "playlist/BackgroundFolderWalk.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Entries travel between the threads in blocks, so that the two rarely meet
// at the lock; a receiver that waits gets a shorter block, though not more
// often than this, so the threads do not wake each other for every entry.
constexpr std::size_t kBlockSize = 64;
constexpr auto kShortBlockInterval = std::chrono::milliseconds(1);
constexpr std::size_t kMaxQueuedBlocks = 64;

using Block = std::vector<PlayListEntry>;

class EntryQueue {
 public:
  // Producer side; false once the consumer has stopped.
  bool Put(const PlayListEntry& entry) {
    m_block.push_back(entry);
    if (m_block.size() < kBlockSize &&
        (!m_consumerWaiting || Clock::now() - m_lastHanded < kShortBlockInterval)) {
      return true;
    }
    return Hand();
  }

  void Finish(const WalkOutcome& outcome) {
    std::lock_guard lock(m_mutex);
    if (!m_block.empty()) m_blocks.push_back(std::move(m_block));
    m_outcome = outcome;
    m_finished = true;
    m_changed.notify_all();
  }

  // Consumer side: the next blocks in order; empty once the walk is over.
  std::deque<Block> Take() {
    std::unique_lock lock(m_mutex);
    m_consumerWaiting = true;
    m_changed.wait(lock, [this] { return !m_blocks.empty() || m_finished; });
    m_consumerWaiting = false;
    std::deque<Block> taken;
    taken.swap(m_blocks);
    m_changed.notify_all();
    return taken;
  }

  void Stop() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
  }

  WalkOutcome Outcome() const { return m_outcome; }

 private:
  bool Hand() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_blocks.size() < kMaxQueuedBlocks || m_stopped; });
    if (m_stopped) return false;
    m_blocks.push_back(std::move(m_block));
    m_block = Block();
    m_block.reserve(kBlockSize);
    m_lastHanded = Clock::now();
    m_changed.notify_all();
    return true;
  }

  using Clock = std::chrono::steady_clock;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Block> m_blocks;
  Block m_block;
  // Read without the lock as a hint only: a stale value just delays a block.
  std::atomic<bool> m_consumerWaiting = false;
  Clock::time_point m_lastHanded;
  bool m_finished = false;
  bool m_stopped = false;
  WalkOutcome m_outcome;
};

}  // namespace

BackgroundFolderWalk::BackgroundFolderWalk(EntryColor color) : m_color(color) {}

WalkOutcome BackgroundFolderWalk::Run(const std::string& path,
                                      const FolderWalker::Receiver& receiver) {
  EntryQueue queue;
  FolderWalker walker(m_color, [&queue](const PlayListEntry& entry) { return queue.Put(entry); });
  std::thread helper;
  try {
    helper = std::thread([&] { queue.Finish(walker.Walk(path)); });
  } catch (const std::system_error&) {
    // No thread to be had: walk here and now.
    FolderWalker here(m_color, receiver);
    return here.Walk(path);
  }
  bool stopped = false;
  for (std::deque<Block> blocks = queue.Take(); !blocks.empty() && !stopped; blocks = queue.Take()) {
    for (const Block& block : blocks) {
      for (const PlayListEntry& entry : block) {
        if (!receiver(entry)) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
    }
  }
  queue.Stop();
  helper.join();
  WalkOutcome outcome = queue.Outcome();
  outcome.stopped = stopped;
  return outcome;
}
