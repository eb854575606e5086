#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "zyr/format/Format.h"
#include "zyr/format/Writer.h"

// Animations and hand-assembled ZYR files for the tests. The assembler is
// written from the format's reference independently of zyr::Writer, so it can
// also make files no writer makes: hostile ones, and files with the later
// fields an older reader must skip.
namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// Frames of 4-byte pixels (blue, green, red, alpha), rows packed.
struct Animation {
  std::uint32_t width = 0, height = 0;
  std::vector<Bytes> frames;
  std::vector<std::uint32_t> durations;
};

// A square moving over a gradient, with some translucent pixels; every
// `flashEvery`-th frame changes entirely.
Animation movingSquare(std::uint32_t width, std::uint32_t height, int frames, int flashEvery = 0);
Bytes encode(const Animation& animation, zyr::WriterOptions options = {});

struct RawFrame {
  zyr::FrameKind kind = zyr::FrameKind::Key;
  std::uint8_t encoding = zyr::kEncodingZstdBgra;
  std::uint32_t durationMs = 40;
  std::vector<zyr::Rect> rects;
  Bytes pixels;                          // compressed by assemble() unless `packed` is set
  std::optional<Bytes> packed;           // the zstd data as stored
  std::optional<std::uint32_t> decoded;  // the decoded size as declared
  Bytes extra;                           // later head fields: the pixel coding record of encoding 2
  Bytes reference;                       // what the pixels are compressed against, if anything
};

// A pixel coding record (encoding 2) as the format's reference lays it out.
Bytes codingRecord(std::uint8_t model, std::uint8_t flags, std::uint8_t bits, std::uint32_t keep,
                   const std::vector<std::uint32_t>& palette);

struct RawFile {
  std::uint16_t major = 1, minor = 0;
  std::uint32_t width = 4, height = 4;
  std::uint32_t required = 0;
  Bytes headExtra;                        // fields a later version appends to HEAD
  std::vector<RawFrame> frames;
  bool unknownChunks = false;             // an ancillary chunk after each frame
  std::uint32_t entryExtra = 0;           // bytes a later version appends to each index entry
  std::optional<std::uint32_t> indexCount;
};

RawFrame wholeFrame(std::uint32_t width, std::uint32_t height, std::uint8_t shade);
Bytes zstdPack(const Bytes& data, bool checksum = true, bool contentSize = true, const Bytes& prefix = {});
Bytes assemble(const RawFile& file);

// `size` zero bytes as one zstd frame with its size and checksum, packed in
// pieces, so a picture of up to 1 GiB never has to be held to make it.
Bytes zstdZeros(std::uint64_t size);
// A zstd frame whose header claims `declared` bytes and a content checksum,
// as a sound frame's would, but whose blocks repeat one byte to `inflated`
// bytes: a decompression bomb that passes every check of the header.
Bytes zstdBomb(std::uint32_t declared, std::uint64_t inflated);

// A file a reader must refuse, and the text its error must contain.
struct HostileFile {
  const char* name;
  Bytes bytes;
  const char* error;
};
std::vector<HostileFile> hostileFiles();  // every one, the coded ones too
std::vector<HostileFile> codedHostileFiles();

}  // namespace fixtures
