#include "ZyrFixtures.h"

#include <zstd.h>

#include "zyr/format/ByteCursor.h"
#include "zyr/format/ByteSink.h"
#include "zyr/format/Crc32.h"

namespace fixtures {
namespace {

void chunk(Bytes& out, const char* tag, const Bytes& payload) {
  zyr::ByteAppender a(out);
  a.bytes(tag, 4);
  a.u32(std::uint32_t(payload.size()));
  a.bytes(payload);
}

void appendCrc(Bytes& bytes, std::size_t from = 0) {
  zyr::ByteAppender(bytes).u32(zyr::crc32(bytes.data() + from, bytes.size() - from));
}

}  // namespace

Animation movingSquare(std::uint32_t width, std::uint32_t height, int frames, int flashEvery) {
  Animation a{width, height, {}, {}};
  for (int f = 0; f < frames; ++f) {
    Bytes px(std::size_t(width) * height * 4);
    const bool flash = flashEvery > 0 && f % flashEvery == flashEvery - 1;
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
        const bool square = x >= std::uint32_t(f * 3) % width && x < std::uint32_t(f * 3) % width + 6 && y >= 2 && y < 8;
        p[0] = std::uint8_t(flash ? 255 - x : x * 7);
        p[1] = std::uint8_t(square ? 250 : y * 5);
        p[2] = std::uint8_t(square ? 20 : (x + y) * 3);
        p[3] = std::uint8_t(x == y ? 128 : 255);
      }
    a.frames.push_back(std::move(px));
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
  f.pixels.assign(std::size_t(width) * height * 4, shade);
  return f;
}

Bytes zstdPack(const Bytes& data, bool checksum, bool contentSize) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, contentSize ? 1 : 0);
  Bytes out(ZSTD_compressBound(data.size()));
  std::size_t size = 0;
  if (contentSize) {
    size = ZSTD_compress2(context, out.data(), out.size(), data.data(), data.size());
  } else {
    // Streaming without a pledged size leaves the content size out of the frame header.
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    ZSTD_outBuffer o{out.data(), out.size(), 0};
    while (ZSTD_compressStream2(context, &o, &in, ZSTD_e_end) != 0) {
    }
    size = o.pos;
  }
  ZSTD_freeCCtx(context);
  out.resize(size);
  return out;
}

Bytes assemble(const RawFile& file) {
  Bytes out(zyr::kSignature.begin(), zyr::kSignature.end());
  Bytes head;
  zyr::ByteAppender h(head);
  h.u16(file.major);
  h.u16(file.minor);
  h.u32(file.width);
  h.u32(file.height);
  h.u32(file.required);
  h.u32(0);
  h.bytes(file.headExtra);
  appendCrc(head);
  chunk(out, "HEAD", head);

  Bytes entries;
  zyr::ByteAppender e(entries);
  std::uint32_t lastKey = 0;
  for (std::size_t i = 0; i < file.frames.size(); ++i) {
    const RawFrame& f = file.frames[i];
    const Bytes packed = f.packed ? *f.packed : f.pixels.empty() ? Bytes() : zstdPack(f.pixels);
    const std::uint32_t decoded = f.decoded ? *f.decoded : std::uint32_t(f.pixels.size());
    if (f.kind == zyr::FrameKind::Key) lastKey = std::uint32_t(i);
    Bytes payload;
    zyr::ByteAppender p(payload);
    p.u32(std::uint32_t(i));
    p.u8(std::uint8_t(f.kind));
    p.u8(f.encoding);
    p.u16(0);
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
    appendCrc(payload);
    p.bytes(packed);
    e.u64(out.size());
    e.u32(std::uint32_t(payload.size()));
    e.u32(f.durationMs);
    e.u32(decoded);
    e.u32(lastKey);
    e.u8(std::uint8_t(f.kind));
    for (std::uint32_t k = 0; k < 7 + file.entryExtra; ++k) e.u8(0);
    chunk(out, "FRAM", payload);
    if (file.unknownChunks) chunk(out, "note", Bytes{'l', 'a', 't', 'e', 'r'});
  }
  const std::uint64_t indexOffset = out.size();
  Bytes index;
  zyr::ByteAppender x(index);
  x.u32(zyr::kIndexEntrySize + file.entryExtra);
  x.u32(file.indexCount ? *file.indexCount : std::uint32_t(file.frames.size()));
  x.bytes(entries);
  appendCrc(index);
  chunk(out, "INDX", index);
  const std::size_t trailer = out.size();
  zyr::ByteAppender t(out);
  t.bytes("ZEND", 4);
  t.u64(indexOffset);
  appendCrc(out, trailer);
  return out;
}

}  // namespace fixtures
