/*
 * Checks the ZYR reader, decoder and change finder on three kinds of input: animations encoded in
 * each of three pixel writings, hand-assembled raw files, and hostile, cut or bit-flipped bytes.
 * Bytes go through a MemorySource into a Reader, and a Decoder built on that reader seeks frames.
 * picture copies the decoder's current canvas so it can be compared with the expected frame.
 * readAll runs the whole read path and returns the first failing status, so tests can check both
 * pictures and error texts. The parameterised suite runs each of its tests once per Writing value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ZyrFixtures.h"
#include "zyr/format/ChangeFinder.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/MemorySource.h"
#include "zyr/format/Reader.h"

using fixtures::Bytes;
using zyr::FrameKind;
using zyr::Rect;

namespace {

// The reader is returned even when open fails, so callers must check status before using it.
std::shared_ptr<zyr::Reader> openBytes(const Bytes& bytes, zyr::Status& status) {
  auto reader = std::make_shared<zyr::Reader>();
  status = reader->open(std::make_shared<zyr::MemorySource>(bytes));
  return reader;
}

Bytes picture(const zyr::Decoder& decoder) {
  const auto& r = decoder.reader();
  // Copies canvasBytes bytes from the decoder's pixel pointer into an owned Bytes, so the result
  // can still be compared after the decoder moves on.
  return Bytes(decoder.pixels(), decoder.pixels() + r.canvasBytes());
}

// Opens the file and decodes every frame; the first failure, or success
// with the pictures in `pictures`.
zyr::Status readAll(const Bytes& bytes, std::vector<Bytes>* pictures = nullptr) {
  zyr::Status status;
  auto reader = openBytes(bytes, status);
  if (!status) return status;
  zyr::Decoder decoder(reader);
  // The status in the loop condition stops decoding at the first failed seek, and that status is
  // what gets returned.
  for (std::uint32_t i = 0; status && i < reader->frameCount(); ++i) {
    status = decoder.seek(i);
    if (status && pictures) pictures->push_back(picture(decoder));
  }
  return status;
}

}  // namespace

// The ways a writer stores pixels: 1.0 rows as they are, 1.0 row deltas,
// and the coded pixels of 1.1.
enum class Writing { Plain, RowDelta, Coded };

// Plain sets neither flag, and each of the other two writings sets exactly one.
zyr::WriterOptions optionsFor(Writing writing) {
  zyr::WriterOptions options;
  options.coded = writing == Writing::Coded;
  options.rowDelta = writing == Writing::RowDelta;
  return options;
}

class ZyrFormatEncoding : public ::testing::TestWithParam<Writing> {};
INSTANTIATE_TEST_SUITE_P(Ways, ZyrFormatEncoding,
                         ::testing::Values(Writing::Plain, Writing::RowDelta, Writing::Coded));

TEST_P(ZyrFormatEncoding, EveryFrameDecodesExactlyInAnyOrder) {
  // Every one of the 30 frames must carry its duration, and random access must never reach back
  // more than keyInterval frames. With a decoder for the whole file, 90 seeks follow: 30 forward,
  // 30 backward and 30 shuffled.
  const auto animation = fixtures::movingSquare(40, 24, 30, 7);
  zyr::WriterOptions options = optionsFor(GetParam());
  options.keyInterval = 8;
  options.tile = 8;
  zyr::Status status;
  auto reader = openBytes(fixtures::encode(animation, options), status);
  ASSERT_TRUE(status) << status.text();
  ASSERT_EQ(reader->frameCount(), 30u);
  EXPECT_EQ(reader->width(), 40u);
  EXPECT_EQ(reader->height(), 24u);
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < 30; ++i) {
    EXPECT_EQ(reader->frame(i).durationMs, animation.durations[i]);
    // The subtraction is unsigned, so a key frame numbered after i would wrap to a huge value and
    // fail here too.
    EXPECT_LE(i - reader->frame(i).keyFrame, 8u) << "random access needs at most keyInterval frames";
    total += animation.durations[i];
  }
  EXPECT_EQ(reader->totalDurationMs(), total);
  EXPECT_GT(reader->keyFrameCount(), 1u);
  EXPECT_LT(reader->keyFrameCount(), 30u) << "small changes are stored as rectangles";

  // Sequential, then backwards and shuffled: each seek gives the same picture.
  std::vector<std::uint32_t> order(30), visits;
  for (std::uint32_t i = 0; i < 30; ++i) order[i] = i;
  for (std::uint32_t i = 0; i < 30; ++i) visits.push_back(i);
  // The test `i-- > 0` visits 29 down to 0 without the unsigned counter wrapping inside the body.
  for (std::uint32_t i = 30; i-- > 0;) visits.push_back(i);
  // The fixed seed makes the shuffled order the same on every run.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (std::uint32_t i : order) visits.push_back(i);
  zyr::Decoder decoder(reader);
  for (std::uint32_t i : visits) {
    ASSERT_TRUE(decoder.seek(i)) << i;
    ASSERT_EQ(picture(decoder), animation.frames[i]) << "frame " << i;
  }
}

TEST(ZyrFormat, FieldsOfLaterVersionsAreSkipped) {
  // A 1.3 file carries 12 unknown header bytes, unknown chunks and 8 extra bytes per index entry.
  // A reader that skips them all still decodes the delta on top of frame 1.
  fixtures::RawFile file;
  file.minor = 3;
  file.headExtra = Bytes(12, 0xAB);
  file.unknownChunks = true;
  file.entryExtra = 8;
  file.frames = {fixtures::wholeFrame(4, 4, 10), fixtures::wholeFrame(4, 4, 20)};
  fixtures::RawFrame delta;
  delta.kind = FrameKind::Delta;
  delta.rects = {Rect{1, 1, 2, 1}};
  delta.pixels = Bytes(8, 99);
  file.frames.push_back(delta);
  zyr::Status status;
  auto reader = openBytes(fixtures::assemble(file), status);
  ASSERT_TRUE(status) << status.text();
  EXPECT_EQ(reader->minorVersion(), 3);
  zyr::Decoder decoder(reader);
  ASSERT_TRUE(decoder.seek(2));
  const Bytes p = picture(decoder);
  // In the 4-pixel-wide picture, (1 * 4 + 1) * 4 is the first byte of pixel (1, 1). That pixel
  // lies inside the delta rectangle, so it takes the value 99.
  EXPECT_EQ(p[(1 * 4 + 1) * 4], 99);
  // Pixel (3, 1) lies past the rectangle's two pixels, so it keeps frame 1's value of 20.
  EXPECT_EQ(p[(1 * 4 + 3) * 4], 20);
}

TEST(ZyrFormat, HostileFilesGiveClearErrors) {
  for (const fixtures::HostileFile& c : fixtures::hostileFiles()) {
    const zyr::Status status = readAll(c.bytes);
    EXPECT_FALSE(status) << c.name;
    EXPECT_NE(status.text().find(c.error), std::string::npos) << c.name << ": " << status.text();
  }
}

// The decoder's list of changed rectangles grows only up to a bound, however
// many frames are applied before the caller takes it; past the bound the
// whole picture counts as changed.
TEST(ZyrFormat, ChangeListStaysBoundedBetweenTakes) {
  const std::uint32_t w = 512, h = 256;
  fixtures::RawFile file;
  file.width = w;
  file.height = h;
  file.frames = {fixtures::wholeFrame(w, h, 0)};
  for (std::uint32_t frame = 0; frame < 2; ++frame) {
    fixtures::RawFrame dots;  // 40,000 single pixels, apart from each other
    dots.kind = FrameKind::Delta;
    // x = (i % 256) * 2 takes even columns from 0 to 510, and i / 256 takes rows 0 to 156. Frame
    // 2's dots sit one row lower than frame 1's.
    for (std::uint32_t i = 0; i < 40000; ++i) dots.rects.push_back(Rect{(i % 256) * 2, (i / 256) + frame, 1, 1});
    // One 4-byte pixel per 1×1 rectangle, filled with 1 for frame 1 and 2 for frame 2.
    dots.pixels = Bytes(dots.rects.size() * 4, std::uint8_t(frame + 1));
    file.frames.push_back(dots);
  }
  zyr::Status status;
  auto reader = openBytes(fixtures::assemble(file), status);
  ASSERT_TRUE(status) << status.text();
  zyr::Decoder decoder(reader);
  std::vector<Rect> rects;
  ASSERT_TRUE(decoder.seek(0));
  EXPECT_TRUE(decoder.takeChanges(rects)) << "a key frame changes everything";
  ASSERT_TRUE(decoder.seek(1));
  EXPECT_FALSE(decoder.takeChanges(rects));
  EXPECT_EQ(rects.size(), 40000u);
  // Going back to the key frame and taking its changes empties the list before the two-delta seek.
  ASSERT_TRUE(decoder.seek(0));
  decoder.takeChanges(rects);
  // Reaching frame 2 from key frame 0 applies frames 1 and 2, so 80,000 rectangles pile up before
  // the next take.
  ASSERT_TRUE(decoder.seek(2));
  EXPECT_TRUE(decoder.takeChanges(rects)) << "80,000 rectangles are past the bound";
  EXPECT_TRUE(rects.empty());
  // Pixel (0, 1) is frame 2's first dot, i = 0 at row 0 + 1, so it must hold 2.
  EXPECT_EQ(picture(decoder)[(std::size_t(1) * w + 0) * 4], 2) << "the picture itself is whole";
}

// A changed bit either gives an error or, where the compressed stream does
// not depend on it, exactly the original pictures: never different ones.
TEST_P(ZyrFormatEncoding, EveryTruncationAndEveryDamagedByteIsCaught) {
  zyr::WriterOptions options = optionsFor(GetParam());
  options.tile = 4;
  const Bytes good = fixtures::encode(fixtures::movingSquare(12, 10, 4), options);
  std::vector<Bytes> original;
  ASSERT_TRUE(readAll(good, &original));
  // Every strict prefix must fail, from the empty file up to one byte short.
  for (std::size_t size = 0; size < good.size(); ++size)
    ASSERT_FALSE(readAll(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)))) << "cut at " << size;
  for (std::size_t at = 0; at < good.size(); ++at)
    for (std::uint8_t flip : {0x01, 0x80}) {
      Bytes bad = good;
      bad[at] ^= flip;
      std::vector<Bytes> pictures;
      if (!readAll(bad, &pictures)) continue;
      ASSERT_EQ(pictures, original) << "byte " << at << " ^ " << int(flip);
    }
  EXPECT_EQ(readAll(Bytes()).text(), "not a ZYR file");
  // A 30-byte prefix is long enough to be recognised but ends inside the header.
  EXPECT_EQ(readAll(Bytes(good.begin(), good.begin() + 30)).text(), "truncated file (header)");
}

TEST(ZyrFormat, ChangedRectanglesCoverExactlyTheChangedTiles) {
  // With tiles of 4, the 20×12 picture is a grid of 5 by 3 tiles.
  const std::uint32_t w = 20, h = 12;
  const Bytes before(w * h * 4, 0);
  auto changed = [&](std::vector<std::pair<int, int>> points) {
    Bytes after = before;
    // Only byte 1 of the pixel changes, so a single channel is enough to mark a tile as changed.
    for (auto [x, y] : points) after[(std::size_t(y) * w + std::size_t(x)) * 4 + 1] = 9;
    return zyr::ChangeFinder(4).find(before.data(), after.data(), w * 4, w, h);
  };
  EXPECT_TRUE(changed({}).empty());
  // (5, 5) falls in tile column 1 and tile row 1, which starts at (4, 4).
  EXPECT_EQ(changed({{5, 5}}), (std::vector<Rect>{{4, 4, 4, 4}}));
  // Neighbouring tiles in a row join; equal columns in following rows join;
  // the ragged last column and row are clipped to the picture.
  EXPECT_EQ(changed({{0, 0}, {4, 0}, {0, 4}, {7, 7}}), (std::vector<Rect>{{0, 0, 8, 8}}));
  // (19, 11) is in the last tile, starting at (16, 8). The result lists the top rectangle first
  // even though that point is given second.
  EXPECT_EQ(changed({{19, 11}, {0, 0}}), (std::vector<Rect>{{0, 0, 4, 4}, {16, 8, 4, 4}}));
}
