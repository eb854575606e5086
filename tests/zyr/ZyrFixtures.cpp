/*
 * Builds ZYR files and pieces of them for tests, either through the real Writer or by hand so that
 * any field can be made wrong. `movingSquare` makes RGBA frames with a moving square, and `encode`
 * writes them with the given WriterOptions into memory. `assemble` lays a RawFile out as
 * signature, HEAD chunk, FRAM chunks, INDX chunk and a ZEND trailer, computing CRCs and offsets
 * from what it has already written, so a test changes one RawFile or RawFrame field and gets a
 * file whose only fault is that field. The zstd helpers make compressed data with or without
 * checksum, content size or a prefix, plus zero-filled and hand-written streams that expand far
 * beyond their frame. `hostileFiles` and `codedHostileFiles` start from a plain one-key-frame file
 * and pair each broken variant with the error text a reader must give.
 */
#include "ZyrFixtures.h"

#include <zstd.h>

#include <algorithm>

#include "zyr/format/ByteCursor.h"
#include "zyr/format/ByteSink.h"
#include "zyr/format/Crc32.h"
#include "zyr/format/PixelCoding.h"

namespace fixtures {
namespace {

// A chunk is a four-byte tag, the payload length as u32, then the payload; any CRC belongs inside
// the payload.
void chunk(Bytes& out, const char* tag, const Bytes& payload) {
  zyr::ByteAppender a(out);
  a.bytes(tag, 4);
  a.u32(std::uint32_t(payload.size()));
  a.bytes(payload);
}

// The CRC covers bytes from `from` to the current end and is appended after them as u32.
void appendCrc(Bytes& bytes, std::size_t from = 0) {
  zyr::ByteAppender(bytes).u32(zyr::crc32(bytes.data() + from, bytes.size() - from));
}

}  // namespace

Animation movingSquare(std::uint32_t width, std::uint32_t height, int frames, int flashEvery) {
  Animation a{width, height, {}, {}};
  for (int f = 0; f < frames; ++f) {
    Bytes px(std::size_t(width) * height * 4);
    // The last frame of each group of flashEvery flashes: with 4, frames 3, 7, 11; 0 or less turns
    // flashing off.
    const bool flash = flashEvery > 0 && f % flashEvery == flashEvery - 1;
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
        // The square is 6 pixels wide starting at column f * 3 mod width, rows 2 to 7; width 20,
        // frame 8 gives columns 4 to 9.
        const bool square = x >= std::uint32_t(f * 3) % width && x < std::uint32_t(f * 3) % width + 6 && y >= 2 && y < 8;
        p[0] = std::uint8_t(flash ? 255 - x : x * 7);
        p[1] = std::uint8_t(square ? 250 : y * 5);
        p[2] = std::uint8_t(square ? 20 : (x + y) * 3);
        // Pixels on the diagonal are half transparent in every frame.
        p[3] = std::uint8_t(x == y ? 128 : 255);
      }
    a.frames.push_back(std::move(px));
    // Durations cycle 20, 30, 40 ms.
    a.durations.push_back(std::uint32_t(20 + f % 3 * 10));
  }
  return a;
}

Bytes encode(const Animation& animation, zyr::WriterOptions options) {
  zyr::MemorySink sink;
  zyr::Writer writer(sink, options);
  writer.begin(animation.width, animation.height);
  for (std::size_t i = 0; i < animation.frames.size(); ++i)
    writer.addFrame(animation.frames[i].data(), std::size_t(animation.width) * 4, animation.durations[i]);
  writer.finish();
  return sink.bytes();
}

RawFrame wholeFrame(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  RawFrame f;
  f.rects = {zyr::Rect{0, 0, width, height}};
  // Every byte, alpha included, is `shade`, so the frame is one flat colour.
  f.pixels.assign(std::size_t(width) * height * 4, shade);
  return f;
}

// Layout: model, flags, bits, a zero byte, u32 keep, u16 palette count, a zero u16, then each
// palette colour as u32; two colours give 12 + 8 = 20 bytes.
Bytes codingRecord(std::uint8_t model, std::uint8_t flags, std::uint8_t bits, std::uint32_t keep,
                   const std::vector<std::uint32_t>& palette) {
  Bytes record;
  zyr::ByteAppender a(record);
  a.u8(model);
  a.u8(flags);
  a.u8(bits);
  a.u8(0);
  a.u32(keep);
  a.u16(std::uint16_t(palette.size()));
  a.u16(0);
  for (std::uint32_t colour : palette) a.u32(colour);
  return record;
}

Bytes zstdPack(const Bytes& data, bool checksum, bool contentSize, const Bytes& prefix) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, contentSize ? 1 : 0);
  // With a prefix the data can only be unpacked by a reader that supplies the same bytes, as for
  // frames packed against the picture before.
  if (!prefix.empty()) ZSTD_CCtx_refPrefix(context, prefix.data(), prefix.size());
  // compressBound is the most zstd can produce for this input, so one pass always has room.
  Bytes out(ZSTD_compressBound(data.size()));
  std::size_t size = 0;
  if (contentSize) {
    size = ZSTD_compress2(context, out.data(), out.size(), data.data(), data.size());
  } else {
    // Streaming without a pledged size leaves the content size out of the frame header.
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    ZSTD_outBuffer o{out.data(), out.size(), 0};
    // compressStream2 returns 0 once all input is taken and the frame is fully flushed.
    while (ZSTD_compressStream2(context, &o, &in, ZSTD_e_end) != 0) {
    }
    size = o.pos;
  }
  ZSTD_freeCCtx(context);
  out.resize(size);
  return out;
}

Bytes assemble(const RawFile& file) {
  // The file is the signature, then HEAD, FRAM chunks (each optionally followed by an unknown
  // "note" chunk), INDX, and a trailer of "ZEND", the index offset and a CRC.
  Bytes out(zyr::kSignature.begin(), zyr::kSignature.end());
  Bytes head;
  zyr::ByteAppender h(head);
  h.u16(file.major);
  h.u16(file.minor);
  h.u32(file.width);
  h.u32(file.height);
  h.u32(file.required);
  // A zero u32 follows the required features.
  h.u32(0);
  h.bytes(file.headExtra);
  // The HEAD CRC covers the fixed fields and headExtra, so extra bytes are checksummed like the
  // rest.
  appendCrc(head);
  chunk(out, "HEAD", head);

  Bytes entries;
  zyr::ByteAppender e(entries);
  std::uint32_t lastKey = 0;
  for (std::size_t i = 0; i < file.frames.size(); ++i) {
    const RawFrame& f = file.frames[i];
    // An explicit `packed` wins; otherwise pixels are packed with checksum and content size
    // against `reference`, and empty pixels give empty data.
    const Bytes packed = f.packed ? *f.packed : f.pixels.empty() ? Bytes() : zstdPack(f.pixels, true, true, f.reference);
    // `decoded` lets a test claim a size other than the pixels' byte count.
    const std::uint32_t decoded = f.decoded ? *f.decoded : std::uint32_t(f.pixels.size());
    // lastKey is the index of the latest key frame at or before this one; it stays 0 when none
    // came before.
    if (f.kind == zyr::FrameKind::Key) lastKey = std::uint32_t(i);
    Bytes payload;
    zyr::ByteAppender p(payload);
    p.u32(std::uint32_t(i));
    p.u8(std::uint8_t(f.kind));
    p.u8(f.encoding);
    p.u16(std::uint16_t(f.extra.size()));
    p.u32(f.durationMs);
    p.u32(decoded);
    p.u32(std::uint32_t(packed.size()));
    p.u32(std::uint32_t(f.rects.size()));
    for (const zyr::Rect& r : f.rects) {
      p.u16(std::uint16_t(r.x));
      p.u16(std::uint16_t(r.y));
      p.u16(std::uint16_t(r.w));
      p.u16(std::uint16_t(r.h));
    }
    p.bytes(f.extra);
    // The CRC covers the frame header, rectangles and extra bytes, but not the packed data after
    // it.
    appendCrc(payload);
    p.bytes(packed);
    // The entry offset is taken before the chunk is appended, so it points at this frame's "FRAM"
    // tag.
    e.u64(out.size());
    e.u32(std::uint32_t(payload.size()));
    e.u32(f.durationMs);
    e.u32(decoded);
    e.u32(lastKey);
    e.u8(std::uint8_t(f.kind));
    // With entryExtra 0 an entry is 8 + 4 * 4 + 1 + 7 = 32 bytes; entryExtra pads each entry, and
    // the same amount is added to the entry size written at the index head.
    for (std::uint32_t k = 0; k < 7 + file.entryExtra; ++k) e.u8(0);
    chunk(out, "FRAM", payload);
    if (file.unknownChunks) chunk(out, "note", Bytes{'l', 'a', 't', 'e', 'r'});
  }
  const std::uint64_t indexOffset = out.size();
  Bytes index;
  zyr::ByteAppender x(index);
  x.u32(zyr::kIndexEntrySize + file.entryExtra);
  // indexCount changes only the declared count; the entries written stay those of the frames.
  x.u32(file.indexCount ? *file.indexCount : std::uint32_t(file.frames.size()));
  x.bytes(entries);
  appendCrc(index);
  chunk(out, "INDX", index);
  // The trailer CRC covers only "ZEND" and the offset.
  const std::size_t trailer = out.size();
  zyr::ByteAppender t(out);
  t.bytes("ZEND", 4);
  t.u64(indexOffset);
  appendCrc(out, trailer);
  return out;
}

// Compresses `size` zero bytes 1 MiB at a time, so large sizes never need the whole input in
// memory; the pledged size puts it in the frame header.
Bytes zstdZeros(std::uint64_t size) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setPledgedSrcSize(context, size);
  const Bytes piece(std::size_t(1) << 20, 0);
  Bytes out(ZSTD_CStreamOutSize());
  Bytes packed;
  for (std::uint64_t left = size;;) {
    const std::size_t take = std::size_t(std::min<std::uint64_t>(left, piece.size()));
    left -= take;
    const bool last = left == 0;
    ZSTD_inBuffer in{piece.data(), take, 0};
    std::size_t pending = 0;
    do {
      ZSTD_outBuffer o{out.data(), out.size(), 0};
      pending = ZSTD_compressStream2(context, &o, &in, last ? ZSTD_e_end : ZSTD_e_continue);
      packed.insert(packed.end(), out.begin(), out.begin() + std::ptrdiff_t(o.pos));
    } while (in.pos < in.size || (last && pending != 0));
    if (last) break;
  }
  ZSTD_freeCCtx(context);
  return packed;
}

// Writes a zstd frame by hand that declares `declared` bytes but holds RLE blocks of 128 KiB
// adding up to at least `inflated`; 1 GiB takes 8192 blocks of 4 bytes, about 32 KiB of file.
Bytes zstdBomb(std::uint32_t declared, std::uint64_t inflated) {
  constexpr std::uint32_t kBlock = 128 * 1024;
  Bytes out;
  zyr::ByteAppender a(out);
  a.u32(ZSTD_MAGICNUMBER);
  a.u8(0x84);  // a 4-byte content size, a window descriptor, a content checksum
  a.u8(0x38);  // window of 2^17 bytes: room for blocks of 128 KiB
  a.u32(declared);
  for (std::uint64_t done = 0; done < inflated; done += kBlock) {
    const bool last = done + kBlock >= inflated;
    // The block header is the block size shifted left 3, the block type and the last-block bit,
    // written as 3 bytes least significant first.
    const std::uint32_t header = (kBlock << 3) | (1u << 1) | (last ? 1u : 0u);  // an RLE block
    a.u8(std::uint8_t(header));
    a.u8(std::uint8_t(header >> 8));
    a.u8(std::uint8_t(header >> 16));
    a.u8(0x5A);
  }
  a.u32(0);  // the checksum is never reached
  return out;
}

std::vector<HostileFile> hostileFiles() {
  // A 4 x 4 key frame whose every byte is 1.
  auto key = [] { return wholeFrame(4, 4, 1); };
  auto withFrames = [](RawFile f, std::vector<RawFrame> frames) {
    f.frames = std::move(frames);
    return assemble(f);
  };
  auto changed = [](RawFile f, auto change) {
    change(f);
    return assemble(f);
  };
  RawFile plain;
  plain.frames = {key()};

  // 4 × 4 pixels declared, 64 MiB inside: the zstd data would inflate far
  // beyond the frame, with and without its size in the zstd header, or with
  // a header that tells the frame's own size.
  RawFrame bomb = key();
  // 64 MiB of zeros packed where the frame's 16 pixels need 64 bytes.
  bomb.packed = zstdPack(Bytes(64u << 20, 0));
  RawFrame hiddenBomb = key();
  hiddenBomb.packed = zstdPack(Bytes(64u << 20, 0), true, false);
  RawFrame lyingBomb = key();
  // Declares 4 * 4 * 4 = 64 bytes, the frame's true size, yet expands to 1 GiB.
  lyingBomb.packed = zstdBomb(4 * 4 * 4, 1ull << 30);
  RawFrame damaged = wholeFrame(4, 4, 0);
  for (std::size_t i = 0; i < damaged.pixels.size(); ++i) damaged.pixels[i] = std::uint8_t(i * 37);
  damaged.packed = zstdPack(damaged.pixels);
  (*damaged.packed)[damaged.packed->size() / 2] ^= 0x10;
  RawFrame unchecked = key();
  // Packed without the zstd checksum, which readers must refuse.
  unchecked.packed = zstdPack(unchecked.pixels, false);
  RawFrame deltaFirst = key();
  deltaFirst.kind = zyr::FrameKind::Delta;
  RawFrame outside;
  outside.kind = zyr::FrameKind::Delta;
  // Columns 3 and 4 of a picture 4 wide: the second column lies outside; 8 bytes are the two
  // pixels.
  outside.rects = {zyr::Rect{3, 0, 2, 1}};
  outside.pixels = Bytes(8, 1);
  RawFrame instant = key();
  instant.durationMs = 0;
  RawFrame encoded = key();
  // Encoding 2 in a file whose HEAD requires no coded-pixels feature must be refused as unknown.
  encoded.encoding = 2;
  RawFrame padded = key();  // 16 pixels cannot need 100 kB
  // 100000 zero bytes stand in for the packed data of 16 pixels.
  padded.packed = Bytes(100000, 0);
  // The largest picture there is, and a few bytes that are not its pixels.
  RawFile largest;
  largest.width = largest.height = zyr::kMaxDimension;
  RawFrame claim;
  claim.rects = {zyr::Rect{0, 0, zyr::kMaxDimension, zyr::kMaxDimension}};
  claim.decoded = zyr::kMaxDimension * zyr::kMaxDimension * 4;
  claim.packed = Bytes{'n', 'o', 't', ' ', 'p', 'i', 'x', 'e', 'l', 's'};

  std::vector<HostileFile> files{
      {"huge width", changed(plain, [](RawFile& f) { f.width = 20000; }), "width 20000 out of range 1..16384"},
      {"zero height", changed(plain, [](RawFile& f) { f.height = 0; }), "height 0 out of range"},
      {"later major version", changed(plain, [](RawFile& f) { f.major = 2; }), "unsupported format version 2.0"},
      {"unknown required feature", changed(plain, [](RawFile& f) { f.required = 1u << 7; }), "needs features"},
      {"endless frame count", changed(plain, [](RawFile& f) { f.indexCount = 0xFFFFFFFFu; }), "too many frames"},
      {"count beyond the index", changed(plain, [](RawFile& f) { f.indexCount = 1000; }),
       "size does not match the frame count"},
      {"decompression bomb", withFrames(plain, {bomb}), "damaged pixel data (sizes do not match)"},
      {"bomb without declared size", withFrames(plain, {hiddenBomb}), "damaged pixel data (sizes do not match)"},
      {"bomb with a sound header", withFrames(plain, {lyingBomb}), "frame 0: damaged pixel data"},
      {"damaged pixel data", withFrames(plain, {damaged}), "frame 0: damaged pixel data"},
      {"pixel data without checksum", withFrames(plain, {unchecked}), "no checksum"},
      {"delta as first frame", withFrames(plain, {deltaFirst}), "first frame is not a key frame"},
      {"rectangle outside", withFrames(plain, {key(), outside}), "frame 1: rectangle outside the picture"},
      {"zero duration", withFrames(plain, {instant}), "duration 0 ms out of range"},
      {"unknown pixel encoding", withFrames(plain, {encoded}), "frame 0: unknown pixel encoding"},
      {"oversized frame chunk", withFrames(plain, {padded}), "frame 0: chunk longer than its frame can need"},
      {"largest picture, tiny data", withFrames(largest, {claim}), "frame 0: damaged pixel data (no checksum)"},
  };
  // The coded-frame cases follow the plain ones in the same list.
  const std::vector<HostileFile> coded = codedHostileFiles();
  files.insert(files.end(), coded.begin(), coded.end());
  return files;
}

// Coded frames (encoding 2) of a 4 × 4 picture.
std::vector<HostileFile> codedHostileFiles() {
  RawFile file;
  // The coded-pixels feature is required so coded frames get past the feature check and reach the
  // coding checks.
  file.required = zyr::kFeatureCodedPixels;
  auto codedKey = [](Bytes record, Bytes data) {
    RawFrame f = wholeFrame(4, 4, 0);
    f.encoding = zyr::kEncodingCoded;
    f.extra = std::move(record);
    f.pixels = std::move(data);
    return f;
  };
  auto with = [&](std::vector<RawFrame> frames) {
    RawFile f = file;
    f.frames = std::move(frames);
    return assemble(f);
  };
  const std::vector<std::uint32_t> twoColours{0xFF000000u, 0xFFFFFFFFu};
  Bytes indices(16, 1);
  // Pixel 9 names colour 5 of a palette of two.
  indices[9] = 5;
  Bytes filtered;
  for (int row = 0; row < 4; ++row) {
    // Each row starts with a filter byte, 9 on row 2 and 1 elsewhere, followed by 16 bytes.
    filtered.push_back(row == 2 ? 9 : 1);
    filtered.insert(filtered.end(), 16, 3);
  }
  Bytes varied(64);
  for (std::size_t i = 0; i < varied.size(); ++i) varied[i] = std::uint8_t(i * 37 + i / 5);
  // Each of the 4 rows as one run of `length` pixels.
  auto runs = [](std::uint8_t length) {
    Bytes data;
    // A run is its length followed by four colour bytes; length 4 fills a row of 4 exactly, 5 runs
    // past it and 3 falls short.
    for (int row = 0; row < 4; ++row) data.insert(data.end(), {length, 9, 8, 7, 255});
    return data;
  };
  RawFrame plainKey = codedKey(codingRecord(0, 0, 0, 0, {}), varied);
  // A delta frame with model 1 and 8 bits but no palette, after a key frame that set none.
  RawFrame paletteless = codedKey(codingRecord(1, 0, 8, 0, {}), Bytes(4, 0));
  paletteless.kind = zyr::FrameKind::Delta;
  paletteless.rects = {zyr::Rect{0, 0, 2, 2}};
  RawFrame unnamed = plainKey;  // packed against the picture before, without saying so
  unnamed.kind = zyr::FrameKind::Delta;
  // Packed with the previous frame's pixels as zstd prefix while nothing in the file names that
  // picture, so it cannot be unpacked on its own.
  unnamed.reference = plainKey.pixels;

  return {
      {"index outside the palette", with({codedKey(codingRecord(1, 0, 8, 0, twoColours), indices)}),
       "frame 0: colour index outside the palette"},
      {"unknown row filter", with({codedKey(codingRecord(0, zyr::kCodingRowFilters, 0, 0, {}), filtered)}),
       "frame 0: unknown row filter"},
      {"key frame that keeps pixels", with({codedKey(codingRecord(0, zyr::kCodingKeep, 0, 0, {}), Bytes(64, 1))}),
       "frame 0: key frame refers to a picture before it"},
      {"no palette in force", with({plainKey, paletteless}), "frame 1: no palette in force"},
      {"coding record cut short", with({codedKey(Bytes(6, 0), Bytes(64, 1))}), "frame 0: damaged pixel coding"},
      {"coded size that disagrees", with({codedKey(codingRecord(1, 0, 8, 0, twoColours), Bytes(15, 0))}),
       "frame 0: rectangles do not match the decoded size"},
      {"palette beyond its bits", with({codedKey(codingRecord(1, 0, 1, 0, {1, 2, 3}), Bytes(4, 0))}),
       "frame 0: damaged pixel coding (index beyond its bits)"},
      {"unknown coding flags", with({codedKey(codingRecord(0, 0x40, 0, 0, {}), Bytes(64, 1))}),
       "frame 0: unknown pixel coding flags"},
      {"packed against a picture it does not name", with({plainKey, unnamed}), "frame 1: damaged pixel data"},
      {"runs past their row", with({codedKey(codingRecord(0, zyr::kCodingRuns, 0, 0, {}), runs(5))}),
       "frame 0: runs do not fit their row"},
      {"runs short of their rows", with({codedKey(codingRecord(0, zyr::kCodingRuns, 0, 0, {}), runs(3))}),
       "frame 0: runs do not fit their row"},
      {"runs with filters", with({codedKey(codingRecord(0, zyr::kCodingRuns | zyr::kCodingRowFilters, 0, 0, {}), runs(4))}),
       "frame 0: damaged pixel coding (runs with other layouts)"},
  };
}

}  // namespace fixtures
