#include "playlist/BackgroundFolderWalk.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Files travel between the threads in blocks, so that the two rarely meet at
// the lock; a receiver that waits gets a shorter block, though not more often
// than this, so the threads do not wake each other for every file.
constexpr std::size_t kBlockSize = 1024;
constexpr auto kShortBlockInterval = std::chrono::milliseconds(5);
constexpr std::size_t kMaxQueuedBlocks = 16;
// How long the receiving thread waits for files before it does something else.
constexpr auto kIdleInterval = std::chrono::milliseconds(10);

// A file as found: far smaller than its entry, which the receiving thread
// builds, so little memory passes from one thread to the other.
struct FoundFile {
  std::uint32_t folder;  // index into the block's folders
  std::uint8_t nameLength;
  char name[PlayListEntry::kNameSize - 1];
  EntryMoment moment;
};

struct Block {
  std::vector<std::string> folders;
  std::vector<FoundFile> files;
};

class FileQueue {
 public:
  FileQueue() { m_block.files.reserve(kBlockSize); }

  // Producer side; false once the consumer has stopped.
  bool Put(std::string_view folder, std::string_view name, EntryMoment moment) {
    if (m_block.folders.empty() || m_block.folders.back() != folder) {
      m_block.folders.emplace_back(folder);
    }
    FoundFile& file = m_block.files.emplace_back();
    file.folder = static_cast<std::uint32_t>(m_block.folders.size() - 1);
    file.nameLength = static_cast<std::uint8_t>(name.size());
    std::memcpy(file.name, name.data(), name.size());
    file.moment = moment;
    if (m_block.files.size() < kBlockSize &&
        (!m_consumerWaiting || Clock::now() - m_lastHanded < kShortBlockInterval)) {
      return true;
    }
    return Hand();
  }

  void Finish(const WalkOutcome& outcome) {
    std::lock_guard lock(m_mutex);
    if (!m_block.files.empty()) m_blocks.push_back(std::move(m_block));
    m_outcome = outcome;
    m_finished = true;
    m_changed.notify_all();
  }

  // Consumer side: the next blocks in order, or none after waiting a while.
  std::deque<Block> Take() {
    std::unique_lock lock(m_mutex);
    m_consumerWaiting = true;
    m_changed.wait_for(lock, kIdleInterval, [this] { return !m_blocks.empty() || m_finished; });
    m_consumerWaiting = false;
    std::deque<Block> taken;
    taken.swap(m_blocks);
    m_changed.notify_all();
    return taken;
  }

  bool Finished() {
    std::lock_guard lock(m_mutex);
    return m_finished && m_blocks.empty();
  }

  void Stop() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
  }

  WalkOutcome Outcome() const { return m_outcome; }

 private:
  using Clock = std::chrono::steady_clock;

  bool Hand() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_blocks.size() < kMaxQueuedBlocks || m_stopped; });
    if (m_stopped) return false;
    m_blocks.push_back(std::move(m_block));
    m_block = Block();
    m_block.files.reserve(kBlockSize);
    m_lastHanded = Clock::now();
    m_changed.notify_all();
    return true;
  }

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

// Hands the files of the blocks on as entries; false when the receiver stopped.
bool deliver(const std::deque<Block>& blocks, EntryColor color,
             const FolderWalker::Receiver& receiver) {
  for (const Block& block : blocks) {
    for (const FoundFile& file : block.files) {
      PlayListEntry entry;
      MakeFileEntry(block.folders[file.folder], std::string_view(file.name, file.nameLength),
                    file.moment, color, &entry);
      if (!receiver(entry)) return false;
    }
  }
  return true;
}

}  // namespace

BackgroundFolderWalk::BackgroundFolderWalk(EntryColor color) : m_color(color) {}

WalkOutcome BackgroundFolderWalk::Run(const std::string& path,
                                      const FolderWalker::Receiver& receiver, const Idle& idle) {
  FileQueue queue;
  std::atomic<bool> stop = false;
  FolderWalker walker([&queue](std::string_view folder, std::string_view name, EntryMoment moment) {
    return queue.Put(folder, name, moment);
  });
  walker.SetStopFlag(&stop);
  std::thread helper;
  try {
    helper = std::thread([&] { queue.Finish(walker.Walk(path)); });
  } catch (const std::system_error&) {
    // No thread to be had: walk here and now.
    FolderWalker here(m_color, receiver);
    return here.Walk(path);
  }
  bool stopped = false;
  while (!stopped) {
    const std::deque<Block> blocks = queue.Take();
    if (!blocks.empty()) {
      stopped = !deliver(blocks, m_color, receiver);
    } else if (queue.Finished()) {
      break;
    } else {
      stopped = idle && !idle();
    }
  }
  stop = true;  // wherever the helper is in the tree
  queue.Stop();
  helper.join();
  WalkOutcome outcome = queue.Outcome();
  outcome.stopped = stopped;
  return outcome;
}
