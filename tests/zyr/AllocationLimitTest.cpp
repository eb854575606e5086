// The reader's memory bound (docs/zyr-format.md, "Limits") as a checked
// property: each file is read, every frame decoded, while a counting
// operator new refuses any allocation past the bound for that file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ZyrFixtures.h"
#include "zyr/format/ByteCursor.h"
#include "zyr/format/Crc32.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/PixelCoding.h"
#include "zyr/format/Reader.h"

namespace {

// Counts what this thread allocates while a Budget lives, and refuses what
// would take it past the budget. Blocks carry their size and the budget they
// were counted in, so memory freed later, or on another thread, is settled
// with the right count.
struct Counting {
  std::atomic<std::uint64_t> inUse{0};
  std::atomic<std::uint64_t> generation{0};
  std::uint64_t limit = 0;
};
Counting g_counting;
thread_local bool t_counted = false;

constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= 2 * sizeof(std::uint64_t));

void* allocate(std::size_t size) {
  const bool counted = t_counted;
  if (counted && size > g_counting.limit - std::min(g_counting.limit, g_counting.inUse.load()))
    throw std::bad_alloc();
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  auto* header = static_cast<std::uint64_t*>(block);
  header[0] = size;
  header[1] = counted ? g_counting.generation.load() : 0;
  if (counted) g_counting.inUse += size;
  return static_cast<char*>(block) + kHeader;
}

void release(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  const auto* header = static_cast<const std::uint64_t*>(block);
  if (header[1] != 0 && header[1] == g_counting.generation.load()) g_counting.inUse -= header[0];
  std::free(block);
}

// The allocations of the calling thread are counted and bounded while it lives.
class Budget {
 public:
  explicit Budget(std::uint64_t bytes) {
    g_counting.inUse = 0;
    g_counting.limit = bytes;
    ++g_counting.generation;
    t_counted = true;
  }
  ~Budget() {
    t_counted = false;
    ++g_counting.generation;
  }
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;
};

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

using fixtures::Bytes;
using zyr::Rect;

namespace {

constexpr std::uint64_t kMiB = 1 << 20;
// The bound's fixed part: the decoder's change list and bookkeeping, and
// the decompressor's state (made with malloc, so outside this count).
constexpr std::uint64_t kFixedBytes = 4 * kMiB;

// 3 × the file + 4 × the picture its header declares (none when out of range) + the fixed part.
std::uint64_t documentedBound(const Bytes& file) {
  std::uint64_t picture = 0;
  if (file.size() >= 28) {
    std::uint32_t width = 0, height = 0;
    std::memcpy(&width, file.data() + 20, 4);
    std::memcpy(&height, file.data() + 24, 4);
    if (width >= 1 && width <= zyr::kMaxDimension && height >= 1 && height <= zyr::kMaxDimension)
      picture = std::uint64_t(width) * height * 4;
  }
  return 3 * file.size() + 4 * picture + kFixedBytes;
}

// What a player does: opens the file, decodes frame after frame, takes the
// changes after each, and at last jumps to the last frame again.
std::string readEveryFrame(const std::string& path) {
  std::unique_ptr<zyr::FileSource> file;
  zyr::Status status = zyr::FileSource::open(path, file);
  auto reader = std::make_shared<zyr::Reader>();
  if (status) status = reader->open(std::move(file));
  if (!status) return status.text();
  zyr::Decoder decoder(reader);
  std::vector<Rect> changes;
  for (std::uint32_t i = 0; status && i < reader->frameCount(); ++i) {
    status = decoder.seek(i);
    decoder.takeChanges(changes);
  }
  if (status) status = decoder.seek(reader->frameCount() - 1);
  return status ? "valid" : status.text();
}

struct Case {
  std::string name;
  Bytes bytes;
  std::string expected;  // "valid", or a part of the error
  std::uint64_t bound = 0;
};

void expectWithinBound(const Case& c) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("case.zyr")).toStdString();
  {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(c.bytes.data()), qint64(c.bytes.size())),
              qint64(c.bytes.size()));
  }
  const std::uint64_t bound = c.bound ? c.bound : documentedBound(c.bytes);
  std::string outcome;
  bool refused = false;
  {
    Budget budget(bound);
    try {
      outcome = readEveryFrame(path);
    } catch (const std::bad_alloc&) {
      refused = true;
    }
  }
  ASSERT_FALSE(refused) << c.name << ": needs more than " << bound << " bytes";
  EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.name << ": " << outcome;
}

fixtures::RawFrame zeroFrame(std::uint32_t width, std::uint32_t height, zyr::FrameKind kind) {
  fixtures::RawFrame f;
  f.kind = kind;
  f.rects = {Rect{0, 0, width, height}};
  f.decoded = width * height * 4;
  f.packed = fixtures::zstdZeros(std::uint64_t(width) * height * 4);
  return f;
}

// The file with its index replaced by one of `count` entries, each a copy
// of the first (a key frame of its own).
Bytes withLongIndex(Bytes file, std::uint32_t count) {
  std::uint64_t indexOffset = 0;
  std::memcpy(&indexOffset, file.data() + file.size() - 12, 8);
  const Bytes first(file.begin() + std::ptrdiff_t(indexOffset) + 16,
                    file.begin() + std::ptrdiff_t(indexOffset) + 16 + zyr::kIndexEntrySize);
  file.resize(indexOffset);
  Bytes index;
  zyr::ByteAppender x(index);
  x.u32(zyr::kIndexEntrySize);
  x.u32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    x.bytes(first.data(), 20);
    x.u32(i);
    x.bytes(first.data() + 24, zyr::kIndexEntrySize - 24);
  }
  x.u32(zyr::crc32(index.data(), index.size()));
  zyr::ByteAppender out(file);
  out.bytes("INDX", 4);
  out.u32(std::uint32_t(index.size()));
  out.bytes(index);
  const std::size_t trailer = file.size();
  out.bytes("ZEND", 4);
  out.u64(indexOffset);
  out.u32(zyr::crc32(file.data() + trailer, 12));
  return file;
}

// Files at the edges of the limits, made here rather than stored.
std::vector<Case> worstCases() {
  using fixtures::RawFile;
  std::vector<Case> cases;
  const std::uint32_t side = zyr::kMaxDimension;

  // The largest picture, whole and then changed whole by a delta frame: a
  // valid animation needing the picture twice, from a file of 70 kB.
  RawFile largest;
  largest.width = largest.height = side;
  largest.frames = {zeroFrame(side, side, zyr::FrameKind::Key), zeroFrame(side, side, zyr::FrameKind::Delta)};
  cases.push_back({"largest picture, twice", fixtures::assemble(largest), "valid"});

  // Pixel data that does not agree with its frame never gets a buffer: the
  // 1 GiB picture this file claims costs nothing.
  for (fixtures::HostileFile& hostile : fixtures::hostileFiles()) {
    Case c{hostile.name, std::move(hostile.bytes), hostile.error};
    if (c.name == "largest picture, tiny data") c.bound = 3 * c.bytes.size() + kFixedBytes;
    cases.push_back(std::move(c));
  }

  // An index that truly holds the most frames there are, every entry
  // pointing at the same frame.
  RawFile one;
  one.frames = {fixtures::wholeFrame(4, 4, 1)};
  cases.push_back({"index of 1,048,576 entries", withLongIndex(fixtures::assemble(one), zyr::kMaxFrames),
                   "frame 1: does not match the index"});

  // A delta frame of 200,000 one-pixel rectangles: the rectangle list is the
  // largest thing a frame chunk can make.
  RawFile dots;
  dots.width = dots.height = 1024;
  dots.frames = {fixtures::wholeFrame(1024, 1024, 0)};
  fixtures::RawFrame scattered;
  scattered.kind = zyr::FrameKind::Delta;
  for (std::uint32_t i = 0; i < 200000; ++i) scattered.rects.push_back(Rect{(i % 512) * 2, i / 512, 1, 1});
  scattered.pixels = Bytes(scattered.rects.size() * 4, 7);
  dots.frames.push_back(scattered);
  dots.frames.push_back(scattered);
  cases.push_back({"200,000 rectangles", fixtures::assemble(dots), "valid"});

  // Coded data at its largest: a filter byte before every one-pixel-wide
  // row, compressed against the picture before, which the reader lays out
  // the same way.
  const std::uint32_t edge = 1024;
  RawFile columns;
  columns.width = columns.height = edge;
  columns.required = zyr::kFeatureCodedPixels;
  fixtures::RawFrame key = fixtures::wholeFrame(edge, edge, 0);
  key.encoding = zyr::kEncodingCoded;
  key.extra = fixtures::codingRecord(0, zyr::kCodingRowFilters, 0, 0, {});
  key.pixels = Bytes(std::size_t(edge) * (edge * 4 + 1), 0);
  fixtures::RawFrame delta;
  delta.kind = zyr::FrameKind::Delta;
  delta.encoding = zyr::kEncodingCoded;
  delta.extra = fixtures::codingRecord(0, zyr::kCodingRowFilters | zyr::kCodingReference, 0, 0, {});
  for (std::uint32_t x = 0; x < edge; ++x) delta.rects.push_back(Rect{x, 0, 1, edge});
  delta.pixels = Bytes(std::size_t(edge) * edge * 5, 0);
  delta.reference = delta.pixels;
  columns.frames = {key, delta, delta};
  cases.push_back({"coded columns against the picture before", fixtures::assemble(columns), "valid"});
  return cases;
}

}  // namespace

TEST(ZyrAllocationLimit, NoFileMakesTheReaderExceedItsBound) {
  std::vector<Case> cases = worstCases();
  const QDir seeds(QStringLiteral(PELMORA_SOURCE_DIR "/fuzz/corpus/fuzz_zyr_reader"));
  for (const QString& name : seeds.entryList(QDir::Files)) {
    QFile file(seeds.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    cases.push_back({name.toStdString(), Bytes(bytes.begin(), bytes.end()), ""});
  }
  for (const Case& c : cases) expectWithinBound(c);
}
