// The coded pixels of ZYR 1.1: row filters, palettes, keep values and the
// picture before as a reference, each written and read back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "ZyrFixtures.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/EncodingCensus.h"
#include "zyr/format/MemorySource.h"
#include "zyr/format/PixelCoding.h"
#include "zyr/format/Reader.h"

using fixtures::Animation;
using fixtures::Bytes;
using zyr::CodingPlan;
using zyr::ColourModel;

namespace {

// Frames drawn from a few colours: a striped field with a block moving over
// it and, from frame 6 on, a colour the first frames did not have.
Animation fewColours(std::uint32_t colours, int frames = 12) {
  // Width 24, height 16, with the frames and durations filled in below.
  Animation a{24, 16, {}, {}};
  for (int f = 0; f < frames; ++f) {
    Bytes px(std::size_t(a.width) * a.height * 4);
    for (std::uint32_t y = 0; y < a.height; ++y)
      for (std::uint32_t x = 0; x < a.width; ++x) {
        // The 5 by 5 block slides one column right each frame: in frame 3 it covers x 3 to 7 and y
        // 4 to 8.
        const bool block = x >= std::uint32_t(f) && x < std::uint32_t(f) + 5 && y >= 4 && y < 9;
        // Outside the block the stripes use indexes 0 to colours-1, for example (7/3+2)%4 = 0 with
        // 4 colours at x 7, y 2. The block uses 1 and, from frame 6, the index colours itself,
        // which no earlier frame has.
        const std::uint32_t c = block ? (f >= 6 ? colours : 1) : (x / 3 + y) % colours;
        std::uint8_t* p = &px[(std::size_t(y) * a.width + x) * 4];
        // Channels wrap in 8 bits, for example 200*41 = 8200 gives 8. Index 2 alone is fully
        // transparent.
        p[0] = std::uint8_t(c * 41), p[1] = std::uint8_t(c * 97), p[2] = std::uint8_t(255 - c * 13);
        p[3] = c == 2 ? 0 : 255;
      }
    a.frames.push_back(std::move(px));
    a.durations.push_back(50);
  }
  return a;
}

struct Decoded {
  zyr::Status status;
  std::map<std::string, std::uint32_t> encodings;
  // The minor version read from the file's header.
  std::uint16_t minor = 0;
};

// Decodes every frame forwards, backwards and shuffled, checking each
// picture against the animation.
Decoded decodeAndCompare(const Bytes& bytes, const Animation& animation) {
  Decoded out;
  auto reader = std::make_shared<zyr::Reader>();
  out.status = reader->open(std::make_shared<zyr::MemorySource>(bytes));
  if (!out.status) return out;
  out.minor = reader->minorVersion();
  // A census failure is kept as the status, and the loop below then stops before its first seek.
  out.status = zyr::countEncodings(*reader, out.encodings);
  const std::uint32_t n = reader->frameCount();
  std::vector<std::uint32_t> visits;
  // Visits all n frames forwards, then backwards, then a copy of the forward order shuffled with
  // the fixed seed 3, so the order repeats between runs. With 12 frames that is 36 seeks.
  for (std::uint32_t i = 0; i < n; ++i) visits.push_back(i);
  for (std::uint32_t i = n; i-- > 0;) visits.push_back(i);
  std::vector<std::uint32_t> shuffled(visits.begin(), visits.begin() + n);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  visits.insert(visits.end(), shuffled.begin(), shuffled.end());
  zyr::Decoder decoder(reader);
  for (std::uint32_t i : visits) {
    if (!out.status) break;
    out.status = decoder.seek(i);
    // The picture is copied even after a failed seek, but it is compared only when the seek
    // succeeded.
    const Bytes picture(decoder.pixels(), decoder.pixels() + reader->canvasBytes());
    if (out.status && picture != animation.frames[i])
      out.status = zyr::Status::fail("frame " + std::to_string(i) + " differs");
  }
  return out;
}

struct PlanCase {
  const char* name;
  Animation animation;
  // The delta plan allowed (key frames take whatever fits the model).
  ColourModel model;
  // The exact delta-plan flags the case allows.
  bool keep, reference, filters, runs;
  // A key in the census map, which must be present after decoding.
  const char* encoding;  // what zyr info then lists for the delta frames
};

}  // namespace

TEST(RowFilters, EveryFilterIsUndoneExactlyAtAnyWidth) {
  std::mt19937 random(11);
  // Every filter is tried at widths from 1 to 64 pixels, 4 bytes each.
  for (std::uint8_t filter = 0; filter < zyr::kRowFilterCount; ++filter)
    for (std::size_t pixels : {1, 3, 4, 5, 8, 17, 64}) {
      const std::size_t n = pixels * 4;
      Bytes row(n), above(n), coded(n), back(n);
      for (auto* v : {&row, &above})
        for (auto& b : *v) b = std::uint8_t(random());
      // A null row above stands for the top row. The random row above tests filters that look
      // upward.
      for (const std::uint8_t* up : {static_cast<const std::uint8_t*>(nullptr), static_cast<const std::uint8_t*>(above.data())}) {
        zyr::filterRow(zyr::RowFilter(filter), row.data(), up, n, coded.data());
        ASSERT_TRUE(zyr::unfilterRow(filter, coded.data(), up, n, back.data()));
        EXPECT_EQ(back, row) << "filter " << int(filter) << ", " << pixels << " pixels";
        // The output buffer is the coded input itself, so unfiltering must also work when done in
        // place.
        ASSERT_TRUE(zyr::unfilterRow(filter, coded.data(), up, n, coded.data())) << "in place";
        EXPECT_EQ(coded, row) << "filter " << int(filter) << " in place, " << pixels << " pixels";
      }
    }
  // A filter number one past the last valid one must be refused.
  EXPECT_FALSE(zyr::unfilterRow(zyr::kRowFilterCount, Bytes(4).data(), nullptr, 4, Bytes(4).data()));
}

TEST(CodedPixels, EachPlanWritesFramesThatReadBackExactly) {
  const Animation colourful = fixtures::movingSquare(40, 24, 12);
  const std::vector<PlanCase> cases = {
      {"2 colours", fewColours(2), ColourModel::Indexed, true, true, false, false, "indexed 2-bit, keep, reference"},
      {"4 colours", fewColours(4), ColourModel::Indexed, true, false, false, false, "indexed 4-bit, keep"},
      {"12 colours", fewColours(12), ColourModel::Indexed, false, true, false, false, "indexed 4-bit, reference"},
      {"200 colours", fewColours(200), ColourModel::Indexed, true, true, false, false,
       "indexed 8-bit, keep, reference"},
      {"filters", colourful, ColourModel::Bgra, false, false, true, false, "BGRA, row filters"},
      {"filters, keep", colourful, ColourModel::Bgra, true, false, true, false, "BGRA, row filters, keep"},
      {"reference", colourful, ColourModel::Bgra, false, true, false, false, "BGRA, reference"},
      {"reference, keep", colourful, ColourModel::Bgra, true, true, false, false, "BGRA, keep, reference"},
      {"runs, keep", fewColours(7), ColourModel::Bgra, true, false, false, true, "BGRA, runs, keep"},
  };
  for (const PlanCase& c : cases) {
    zyr::WriterOptions options;
    options.keyInterval = 5;  // key frames in between: the palette starts again at each
    options.keyAreaFraction = 2;
    // Plans with another colour model are rejected. Key frames need only the runs flag to match,
    // while deltas must match all four flags, so the writer can only choose the plan the case
    // names.
    options.allowPlan = [&c](const CodingPlan& plan) {
      if (plan.model != c.model) return false;
      if (plan.kind == zyr::FrameKind::Key) return plan.runs == c.runs;
      return plan.keep == c.keep && plan.reference == c.reference && plan.filters == c.filters &&
             plan.runs == c.runs;
    };
    const Decoded decoded = decodeAndCompare(fixtures::encode(c.animation, options), c.animation);
    ASSERT_TRUE(decoded.status) << c.name << ": " << decoded.status.text();
    // Any coded plan makes the file version 1.1.
    EXPECT_EQ(decoded.minor, 1) << c.name;
    EXPECT_TRUE(decoded.encodings.count(c.encoding)) << c.name << " lacks " << c.encoding;
  }
}

TEST(CodedPixels, TheWriterPicksSmallPlansAndMixesThemFreely) {
  // Three 30-frame animations: 3 colours, 90 colours, and a moving square.
  for (const Animation& animation : {fewColours(3, 30), fewColours(90, 30), fixtures::movingSquare(40, 24, 30, 7)}) {
    zyr::WriterOptions options;
    options.keyInterval = 9;
    const Bytes coded = fixtures::encode(animation, options);
    const Decoded decoded = decodeAndCompare(coded, animation);
    ASSERT_TRUE(decoded.status) << decoded.status.text();
    // The same options with coding turned off give a 1.0 file to compare sizes against.
    options.coded = false;
    EXPECT_LT(coded.size(), fixtures::encode(animation, options).size()) << "1.1 packs tighter than 1.0";
  }
}

TEST(CodedPixels, OlderReadersRefuseCodedFilesAndGetPlainOnesWhenAskedFor) {
  const Animation animation = fewColours(5);
  // With knownFeatures cleared, the reader knows no optional features, as a 1.0 reader would.
  auto openAs10 = [](const Bytes& bytes) {
    zyr::Limits older;
    older.knownFeatures = 0;
    zyr::Reader reader;
    return reader.open(std::make_shared<zyr::MemorySource>(bytes), older);
  };
  const zyr::Status coded = openAs10(fixtures::encode(animation));
  EXPECT_EQ(coded.text(), "file needs features this reader does not have");

  zyr::WriterOptions plain;
  plain.coded = false;
  const Bytes bytes = fixtures::encode(animation, plain);
  EXPECT_TRUE(openAs10(bytes));
  const Decoded decoded = decodeAndCompare(bytes, animation);
  ASSERT_TRUE(decoded.status) << decoded.status.text();
  EXPECT_EQ(decoded.minor, 0);
  // Each encoding name counted in a plain file must mention 1.0.
  for (const auto& [name, frames] : decoded.encodings) EXPECT_NE(name.find("1.0"), std::string::npos) << name;
}
