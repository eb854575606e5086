/*
 * Drives Player with a ManualClock so frame timing is exact. The tests cover states, frame choice
 * by elapsed time, skipped late frames, looping, pause, rewind, failed loads, damaged frames,
 * stepping and seeking, damage rectangles, and the memory sizing of FramePipeline and
 * BackwardFrames. The fixture opens a 5-frame 16×12 animation. play records the clock at the
 * moment it starts the player. frameAt moves the clock to an offset from that moment and waits for
 * the player's picture before reading currentFrame. Tests that resume after a pause or a step move
 * start back, so offsets stay in animation time.
 */
#include <gtest/gtest.h>

#include "ZyrFixtures.h"
#include "zyr/format/MemorySource.h"
#include "zyr/player/BackwardFrames.h"
#include "zyr/player/ManualClock.h"
#include "zyr/player/FramePipeline.h"
#include "zyr/player/Player.h"

using namespace std::chrono_literals;
using zyr::PlayState;

namespace {

// Frames of 20, 30, 40, 20 and 30 ms: they start at 0, 20, 50, 90 and 110 ms
// and the animation ends at 140 ms.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open(fixtures::encode(fixtures::movingSquare(16, 12, 5)))); }

  zyr::Status open(const fixtures::Bytes& bytes) {
    return player.open(std::make_shared<zyr::MemorySource>(bytes));
  }
  // Moves the clock to `ms` after the moment of the call to start().
  std::uint32_t frameAt(int ms) {
    // The clock advances by the difference from now, so ms always counts from start, not from the
    // previous call.
    clock->advance(start + std::chrono::milliseconds(ms) - clock->now());
    EXPECT_TRUE(player.waitForPicture(5s));
    return player.currentFrame();
  }
  void play() {
    start = clock->now();
    player.play();
  }

  // The clock is shared with the player and declared first, so it exists when player is built.
  std::shared_ptr<zyr::ManualClock> clock = std::make_shared<zyr::ManualClock>();
  zyr::Player player{clock};
  zyr::Clock::time_point start;
};

}  // namespace

TEST_F(PlayerTest, FramesFollowTheClockUntilTheEnd) {
  EXPECT_EQ(player.state(), zyr::PS_PAUSED) << "a loaded file waits on its first frame";
  ASSERT_TRUE(player.picture());
  EXPECT_EQ(player.currentFrame(), 0u);
  play();
  EXPECT_EQ(player.state(), zyr::PS_PLAYING);
  // Each pair is a time and its frame. 19/20, 49/50 and 89/90 check that a frame begins exactly at
  // its start time.
  const std::pair<int, std::uint32_t> expected[] = {{0, 0},  {19, 0}, {20, 1},  {49, 1}, {50, 2},
                                                    {89, 2}, {90, 3}, {110, 4}, {139, 4}};
  for (auto [ms, frame] : expected) {
    EXPECT_EQ(frameAt(ms), frame) << ms << " ms";
    EXPECT_EQ(player.state(), zyr::PS_PLAYING) << ms << " ms";
  }
  // At 139 ms only the 140 ms end is left, 1 ms away.
  EXPECT_EQ(player.timeToNextFrame(), std::optional<zyr::Clock::duration>(1ms));
  EXPECT_EQ(frameAt(140), 4u) << "the last frame stays";
  EXPECT_EQ(player.state(), zyr::PS_FINISHED);
  EXPECT_EQ(player.timeToNextFrame(), std::nullopt);

  // play also resets start, so the restarted run is timed from 0 again.
  play();
  EXPECT_EQ(player.state(), zyr::PS_PLAYING) << "Play after the end starts again";
  EXPECT_EQ(player.currentFrame(), 0u);
  EXPECT_EQ(frameAt(55), 2u);
}

TEST_F(PlayerTest, LateFramesAreSkippedNotShownLate) {
  play();
  std::vector<std::uint32_t> shown{player.currentFrame()};
  // 95 and 96 ms fall in frame 3 (90–110) and 112 ms in frame 4, so frames 1 and 2 are never
  // current.
  for (int ms : {95, 96, 112}) {
    frameAt(ms);
    if (player.currentFrame() != shown.back()) shown.push_back(player.currentFrame());
  }
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 3, 4}));
  // Only one notePainted call is made, after frame 4 became current.
  player.notePainted();
  EXPECT_EQ(player.stats().due, 5) << "frames 1 and 2 came due unseen";
  EXPECT_EQ(player.stats().onTime, 1);
}

TEST_F(PlayerTest, LoopingRepeatsAndNeverFinishes) {
  player.setLoop(true);
  play();
  // 3 * 140 + 55 is 55 ms into the fourth round, and 1000 * 140 + 139 is the last millisecond of a
  // round.
  for (int ms : {100, 139, 140, 141, 300, 3 * 140 + 55, 1000 * 140 + 139}) {
    frameAt(ms);
    EXPECT_EQ(player.state(), zyr::PS_PLAYING) << ms << " ms";
  }
  // 95 ms into a round falls in frame 3, which starts at 90.
  EXPECT_EQ(frameAt(1001 * 140 + 95), 3u);
  player.setLoop(false);
  // With looping off, the end of the current round finishes playback.
  frameAt(1002 * 140);
  EXPECT_EQ(player.state(), zyr::PS_FINISHED);
}

TEST_F(PlayerTest, PauseKeepsFrameAndTimeRewindShowsTheFirstFrame) {
  play();
  EXPECT_EQ(frameAt(25), 1u);
  player.pause();
  // While paused, 5000 ms on the clock leaves frame 1 shown.
  EXPECT_EQ(frameAt(5000), 1u);
  EXPECT_EQ(player.state(), zyr::PS_PAUSED);
  player.play();
  // Playing went on from 25 ms of animation time, so start moves back by that much and offsets
  // match frame times again.
  start = clock->now() - 25ms;  // 25 ms of the animation had passed
  EXPECT_EQ(frameAt(49), 1u);
  EXPECT_EQ(frameAt(50), 2u);

  // A rewind while playing keeps playing from frame 0; the rewind after finishing, below, leaves
  // the player paused.
  player.rewind();
  EXPECT_EQ(player.currentFrame(), 0u) << "at once, without waiting for decoding";
  EXPECT_EQ(player.state(), zyr::PS_PLAYING);
  start = clock->now();
  EXPECT_EQ(frameAt(20), 1u);

  frameAt(500);
  EXPECT_EQ(player.state(), zyr::PS_FINISHED);
  player.rewind();
  EXPECT_EQ(player.state(), zyr::PS_PAUSED);
  EXPECT_EQ(player.currentFrame(), 0u);
}

TEST_F(PlayerTest, FailedLoadLeavesNothingLoaded) {
  // Three bytes are too few to be a ZYR file, and the failed open must leave the player empty.
  EXPECT_FALSE(open(fixtures::Bytes{'Z', 'Y', 'R'}));
  EXPECT_EQ(player.state(), zyr::PS_NONE);
  EXPECT_FALSE(player.picture());
  EXPECT_EQ(player.lastError(), "not a ZYR file");
  player.play();
  player.rewind();
  EXPECT_EQ(player.state(), zyr::PS_NONE);
}

TEST_F(PlayerTest, DamagedFrameEndsPlaybackOnTheLastGoodPicture) {
  fixtures::RawFile file;
  for (std::uint8_t shade : {10, 20, 30, 40}) file.frames.push_back(fixtures::wholeFrame(4, 4, shade));
  // Frame 2 is stored zstd-packed, so damaging the last packed byte fails only that frame's
  // decode.
  file.frames[2].packed = fixtures::zstdPack(file.frames[2].pixels);
  file.frames[2].packed->back() ^= 0xFF;  // its checksum
  ASSERT_TRUE(open(fixtures::assemble(file)));
  // Looping is on, so finishing below can only come from the damaged frame and not from reaching
  // the end.
  player.setLoop(true);
  play();
  EXPECT_EQ(frameAt(45), 1u);
  frameAt(90);
  EXPECT_EQ(player.state(), zyr::PS_FINISHED);
  EXPECT_EQ(player.currentFrame(), 1u);
  EXPECT_NE(player.lastError().find("frame 2: damaged pixel data"), std::string::npos) << player.lastError();
}

TEST_F(PlayerTest, StillPictureFinishesAfterItsDuration) {
  fixtures::RawFile file;
  file.frames = {fixtures::wholeFrame(4, 4, 7)};
  // A single frame of 1000 ms: at 999 ms it still plays, and at exactly 1000 ms it finishes.
  file.frames[0].durationMs = 1000;
  ASSERT_TRUE(open(fixtures::assemble(file)));
  play();
  EXPECT_EQ(frameAt(999), 0u);
  EXPECT_EQ(player.state(), zyr::PS_PLAYING);
  frameAt(1000);
  EXPECT_EQ(player.state(), zyr::PS_FINISHED);
}

// Pictures are rebuilt from recycled buffers by copying what changed; every
// one shown must still be exactly its frame, going one frame at a time,
// skipping frames, wrapping around and after a rewind.
TEST(PlayerPictures, EveryPictureShownIsExactlyItsFrame) {
  const auto animation = fixtures::movingSquare(40, 24, 12, 5);
  zyr::WriterOptions options;
  options.tile = 8;
  // keyInterval 100 is more than the 12 frames, so the encoder is not asked for key frames at a
  // short interval.
  options.keyInterval = 100;
  auto clock = std::make_shared<zyr::ManualClock>();
  zyr::Player player(clock);
  ASSERT_TRUE(player.open(std::make_shared<zyr::MemorySource>(fixtures::encode(animation, options))));
  std::vector<int> starts{0};
  // starts ends up with each frame's start followed by the total, so starts[12] is one round.
  for (std::uint32_t d : animation.durations) starts.push_back(starts.back() + int(d));
  const int total = starts.back();
  player.setLoop(true);
  auto start = clock->now();
  player.play();
  auto check = [&](int cycle, std::uint32_t frame) {
    // cycle * total + starts[frame] is the exact start of that frame in that round.
    clock->advance(start + std::chrono::milliseconds(cycle * total + starts[frame]) - clock->now());
    ASSERT_TRUE(player.waitForPicture(5s));
    ASSERT_EQ(player.currentFrame(), frame);
    ASSERT_EQ(player.picture()->pixels, animation.frames[frame]) << "cycle " << cycle << " frame " << frame;
  };
  for (int cycle = 0; cycle < 3; ++cycle)
    for (std::uint32_t f = 0; f < 12; f += cycle == 1 ? 3 : 1) check(cycle, f);
  player.rewind();
  start = clock->now();
  ASSERT_EQ(player.picture()->pixels, animation.frames[0]);
  // After the rewind, start is reset, and the checks jump from 2 to 7 and from 8 to 11.
  for (std::uint32_t f : {1u, 2u, 7u, 8u, 11u}) check(0, f);
}

// However large the picture a file declares, playing it holds few of them:
// the decode-ahead queue and the spares shrink to what fits in 256 MiB, the
// pictures kept for stepping back to what fits in 128 MiB (none at all
// when not even two fit).
TEST(FramePipelineMemory, LargePicturesAreDecodedOneAheadWithFewSpares) {
  // 1920×1080×4 is 8,294,400 bytes, and 128 MiB holds 16 of them. 4096²×4 is 64 MiB, so 256 MiB
  // holds 4 and 128 MiB holds 2. 8192²×4 is 256 MiB, and 128 MiB holds none. For the smallest size
  // the counts stop at 4, 6 and 32, well below what the limits allow.
  const struct {
    std::size_t pictureBytes;
    std::size_t depth;
    std::size_t spares;
    std::size_t keptForStepsBack;
  } cases[] = {
      {std::size_t{64} * 48 * 4, 4, 6, 32},
      {std::size_t{1920} * 1080 * 4, 4, 6, 16},
      {std::size_t{4096} * 4096 * 4, 4, 4, 2},
      {std::size_t{8192} * 8192 * 4, 1, 1, 0},  // steps back through the pipeline
      {std::size_t{16384} * 16384 * 4, 1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zyr::FramePipeline::queueDepthFor(c.pictureBytes), c.depth) << c.pictureBytes;
    EXPECT_EQ(zyr::FramePipeline::spareCountFor(c.pictureBytes), c.spares) << c.pictureBytes;
    EXPECT_EQ(zyr::BackwardFrames::capacityFor(c.pictureBytes), c.keptForStepsBack) << c.pictureBytes;
  }
}

// Frame by frame over key and delta frames: every frame reached, forward,
// back across a key frame, or by number, is exactly its frame, and the
// player stays paused there.
TEST(PlayerFrameSteps, EveryFrameReachedIsExactlyItsFrame) {
  // With keyInterval 4 over 10 frames, frame 4 is a key frame and frames 3 and 7 are deltas, as
  // the asserts below require.
  const auto animation = fixtures::movingSquare(40, 24, 10);
  zyr::WriterOptions options;
  options.tile = 8;
  options.keyInterval = 4;
  zyr::Player player;
  ASSERT_TRUE(player.open(std::make_shared<zyr::MemorySource>(fixtures::encode(animation, options))));
  ASSERT_EQ(player.frameCount(), 10u);
  const zyr::Reader& reader = *player.reader();
  ASSERT_EQ(reader.frame(4).kind, zyr::FrameKind::Key);
  ASSERT_NE(reader.frame(3).kind, zyr::FrameKind::Key) << "steps back must cross delta frames";
  ASSERT_NE(reader.frame(7).kind, zyr::FrameKind::Key);

  enum Kind { Step, Seek };
  const struct {
    Kind kind;
    std::int64_t by;
    std::uint32_t frame;
  } moves[] = {
      {Step, 1, 1},  {Step, 1, 2},  {Step, 1, 3},   {Step, 1, 4},  {Step, 1, 5},   // over key frame 4
      {Step, -1, 4}, {Step, -1, 3}, {Step, -1, 2}, {Step, 1, 3},                   // back from it
      {Seek, 7, 7},  {Step, -1, 6}, {Step, 2, 8},   {Step, -3, 5},                 // delta from key 4
      {Seek, 9, 9},  {Step, 1, 9},  {Seek, 500, 9},                                // the last frame stays
      {Seek, 0, 0},  {Step, -1, 0}, {Step, -20, 0}, {Step, 20, 9}, {Step, -9, 0},  // ends
  };
  for (const auto& move : moves) {
    // by is signed so steps can go backwards, and seeks cast it to a frame number.
    const bool ready = move.kind == Step ? player.stepFrames(move.by, 5s)
                                         : player.seekToFrame(std::uint32_t(move.by), 5s);
    const std::string what = (move.kind == Step ? "step " : "seek ") + std::to_string(move.by);
    ASSERT_TRUE(ready) << what;
    EXPECT_EQ(player.currentFrame(), move.frame) << what;
    ASSERT_EQ(player.picture()->pixels, animation.frames[move.frame]) << what;
    EXPECT_EQ(player.state(), zyr::PS_PAUSED) << what;
  }
}

TEST_F(PlayerTest, StepPausesWhilePlayingAndPlayGoesOnFromTheFramesStart) {
  // Frame 3 starts after 20 + 30 + 40 ms. Asking past the last frame gives the 140 ms end.
  EXPECT_EQ(player.frameStartMs(3), 90);
  EXPECT_EQ(player.frameStartMs(5), 140) << "past the last frame: the end";
  play();
  EXPECT_EQ(frameAt(55), 2u);
  ASSERT_TRUE(player.stepFrames(1, 5s));
  EXPECT_EQ(player.state(), zyr::PS_PAUSED);
  EXPECT_EQ(frameAt(5000), 3u) << "paused: the clock does not move it";
  player.play();
  // start moves back 90 ms so that clock offsets match frame 3's place in the animation.
  start = clock->now() - 90ms;  // frame 3 starts at 90 ms
  EXPECT_EQ(frameAt(109), 3u);
  EXPECT_EQ(frameAt(110), 4u);
  frameAt(140);
  ASSERT_EQ(player.state(), zyr::PS_FINISHED);
  // A step back is allowed from the finished state and lands on the frame before the last.
  ASSERT_TRUE(player.stepFrames(-1, 5s));
  EXPECT_EQ(player.currentFrame(), 3u);
  EXPECT_EQ(player.state(), zyr::PS_PAUSED) << "a finished animation becomes paused";
}

TEST_F(PlayerTest, StepsWhileLoopingCountFromTheFrameShownInTheCycleAndPlayGoesOn) {
  player.setLoop(true);
  play();
  // 3 * 140 + 55 is frame 2 in the fourth round, and the step counts from that frame, not from a
  // running total of frames.
  EXPECT_EQ(frameAt(3 * 140 + 55), 2u);
  ASSERT_TRUE(player.stepFrames(-1, 5s));
  EXPECT_EQ(player.currentFrame(), 1u);
  player.play();
  start = clock->now() - 20ms;  // frame 1 starts at 20 ms
  EXPECT_EQ(frameAt(50), 2u) << "on from a frame stepped back to";
  EXPECT_EQ(frameAt(90), 3u);
  ASSERT_TRUE(player.stepFrames(1, 5s));
  EXPECT_EQ(player.currentFrame(), 4u);
  player.play();
  start = clock->now() - 110ms;
  // From frame 4 at 110 ms, 140 ms is the end of the round, so looping wraps to frame 0 and keeps
  // playing.
  EXPECT_EQ(frameAt(140), 0u) << "looping goes on past the end from there";
  EXPECT_EQ(player.state(), zyr::PS_PLAYING);
}

TEST(PlayerFrameSteps, NothingLoadedHasNoFramesAndIgnoresSteps) {
  zyr::Player player;
  EXPECT_EQ(player.frameCount(), 0u);
  // With nothing loaded, every frame starts at 0 and seeks and steps return false.
  EXPECT_EQ(player.frameStartMs(3), 0);
  EXPECT_FALSE(player.seekToFrame(2, 1s));
  EXPECT_FALSE(player.stepFrames(1, 1s));
  EXPECT_EQ(player.state(), zyr::PS_NONE);
  EXPECT_FALSE(player.picture());
}

// A player repaints only what changed: the picture shown before, patched
// with the damage's rectangles of the new picture, must be the new picture,
// going one frame on, skipping frames and wrapping around. A rewind or a
// new file is the whole picture.
TEST(PlayerDamage, ChangedRectanglesBringTheLastPictureUpToTheNewOne) {
  const auto animation = fixtures::movingSquare(64, 48, 8);
  auto clock = std::make_shared<zyr::ManualClock>();
  zyr::Player player(clock);
  ASSERT_TRUE(player.open(std::make_shared<zyr::MemorySource>(fixtures::encode(animation))));
  EXPECT_TRUE(player.takeDamage().all) << "a new file";
  player.setLoop(true);
  const auto start = clock->now();
  player.play();
  // Frames start at 0, 20, 50, 90, 110, 140, 180 and 200 ms; a round is 230 ms.
  const struct {
    int ms;
    std::uint32_t frame;
  } steps[] = {{20, 1}, {50, 2}, {140, 5}, {181, 6}, {235, 0}, {255, 1}, {260, 1}};
  for (const auto& step : steps) {
    // A copy of the picture before the clock moves, which the damage rectangles must patch into
    // the new one.
    std::vector<std::uint8_t> before = player.picture()->pixels;
    clock->advance(start + std::chrono::milliseconds(step.ms) - clock->now());
    ASSERT_TRUE(player.waitForPicture(5s));
    ASSERT_EQ(player.currentFrame(), step.frame);
    const zyr::Damage damage = player.takeDamage();
    // Whole-picture damage gives nothing to check rectangle by rectangle.
    if (damage.all) continue;
    std::uint64_t area = 0;
    for (const zyr::Rect& r : damage.rects) {
      area += r.area();
      for (std::uint32_t y = r.y; y < r.y + r.h; ++y) {
        // Byte offset of the rectangle's row start in the 64-pixel-wide, 4-bytes-per-pixel
        // picture.
        const std::size_t at = (std::size_t(y) * 64 + r.x) * 4;
        std::copy_n(player.picture()->pixels.begin() + std::ptrdiff_t(at), r.w * 4, before.begin() + std::ptrdiff_t(at));
      }
    }
    EXPECT_EQ(before, player.picture()->pixels) << step.ms << " ms";
    // The damaged area must stay below half of the 3072 pixels.
    EXPECT_LT(area, 64u * 48 / 2) << step.ms << " ms: a small square moved";
  }
  player.rewind();
  EXPECT_TRUE(player.takeDamage().all);
}
