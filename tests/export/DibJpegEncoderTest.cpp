/*
 * Tests the path from bitmap to JPEG. ConvertDibRows turns a packed bitmap (a 40-byte header, a
 * colour table and rows stored bottom first, each padded to four bytes) into rows of R, G, B bytes
 * with the top row first. Expand555Pixel turns a 16-bit word into 0xRRGGBB, and SaveDibAsJpeg
 * checks its input, encodes it and writes the file. packDib and drawDib build the input, and
 * convert runs the converter into rows filled beforehand with 0x5A, so any byte left unwritten
 * shows. The writer tests check the arguments, the error texts, and that a failed write leaves
 * nothing new and keeps an existing file as it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "export/DibJpegEncoder.h"
#include "support/AsNobody.h"
#include "support/FullDisk.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Rgb = std::uint32_t;  // 0xRRGGBB

// Writes the value low byte first over bytes (2 or 4) bytes.
void putLe(Bytes& block, std::size_t offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) block[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A packed bitmap: header, colour table (entries given as 0xRRGGBB) and raw pixel bytes.
Bytes packDib(int bitCount, int width, int height, const std::vector<Rgb>& table,
              const Bytes& bits) {
  // The header fields are size 40 at offset 0, width at 4, height at 8, one plane at 12 and bit
  // count at 14, and all other fields stay zero. Each 0xRRGGBB entry written low byte first lands
  // as blue, green, red, 0, the colour table's byte order.
  Bytes block(40 + 4 * table.size());
  putLe(block, 0, 40, 4);
  putLe(block, 4, static_cast<std::uint32_t>(width), 4);
  putLe(block, 8, static_cast<std::uint32_t>(height), 4);
  putLe(block, 12, 1, 2);
  putLe(block, 14, static_cast<std::uint32_t>(bitCount), 2);
  for (std::size_t i = 0; i < table.size(); ++i) putLe(block, 40 + 4 * i, table[i], 4);
  block.insert(block.end(), bits.begin(), bits.end());
  return block;
}

// A bitmap drawn from a picture given top row first: value(x, y) is the
// colour-table index (1 to 8 bits), the 5-5-5 word (16) or 0xRRGGBB (24, 32).
Bytes drawDib(int bitCount, int width, int height, const std::vector<Rgb>& table,
              const std::function<std::uint32_t(int, int)>& value) {
  // Rounds each row up to whole 32-bit words. Width 9 at 1 bit gives (9 + 31) / 32 * 4 = 4 bytes,
  // and width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes, of which 9 are pixels.
  const int stride = (width * bitCount + 31) / 32 * 4;
  Bytes bits(static_cast<std::size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Picture row y is stored at row height - 1 - y, because the bitmap keeps its bottom row
    // first.
    unsigned char* row = bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      if (bitCount < 8) {
        // Sub-byte pixels fill each byte from the high bits down. At 4 bits, x 0 shifts by 4 and x
        // 1 by 0, into byte 0.
        const int shift = 8 - bitCount - (x * bitCount) % 8;
        row[x * bitCount / 8] |= static_cast<unsigned char>(v << shift);
      } else {
        // Wider pixels are stored low byte first, so 0xRRGGBB becomes blue, green, red. At 32
        // bits, the value's top byte fills the fourth byte.
        Bytes pixel(bitCount / 8);
        for (int i = 0; i < bitCount / 8; ++i) pixel[i] = static_cast<unsigned char>(v >> (8 * i));
        std::copy(pixel.begin(), pixel.end(), row + x * bitCount / 8);
      }
    }
  }
  return packDib(bitCount, width, height, table, bits);
}

// The converter's output, one 0xRRGGBB a pixel, top row first.
struct Converted {
  bool ok = false;
  std::string error;
  std::vector<std::vector<Rgb>> rows;
};

// Output rows are passed as an array of pointers, top row first, each row 3 * width bytes long,
// and the same length is given as the row length.
Converted convert(const Bytes& dib, int width, int height) {
  std::vector<Bytes> samples(height, Bytes(3 * width, 0x5A));
  std::vector<unsigned char*> rows;
  for (Bytes& row : samples) rows.push_back(row.data());
  Converted out;
  out.ok = ConvertDibRows(dib.data(), dib.size(), 3 * width, rows.data(), &out.error);
  for (const Bytes& row : samples) {
    std::vector<Rgb> pixels;
    for (int x = 0; x < width; ++x) {
      pixels.push_back(Rgb(row[3 * x]) << 16 | Rgb(row[3 * x + 1]) << 8 | row[3 * x + 2]);
    }
    out.rows.push_back(pixels);
  }
  return out;
}

QStringList entriesOf(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

std::string pathIn(const QTemporaryDir& dir, const char* name) {
  return QFile::encodeName(dir.filePath(QString::fromUtf8(name))).toStdString();
}

bool writeOldFile(QFile& file) {
  // Succeeds only when the file opened and all 11 bytes were written, and the file is closed in
  // either case.
  const bool written = file.open(QIODevice::WriteOnly) && file.write("old content") == 11;
  file.close();
  return written;
}

std::vector<Rgb> palette16() {
  std::vector<Rgb> table(16, 0);
  table[1] = 0x112233;
  table[2] = 0x445566;
  table[3] = 0x778899;
  return table;
}

std::vector<Rgb> palette256() {
  std::vector<Rgb> table(256, 0);
  table[200] = 0xABCDEF;
  table[255] = 0x010203;
  return table;
}

// Hand-laid rows whose padding differs from the pixels, so a wrong stride or
// bit order shows in the output.
struct RowCase {
  const char* name;
  int bitCount;
  int width;
  int height;
  std::vector<Rgb> table;
  // Each row of bits is followed by padding bytes such as 0xEE or 0xAB 0xCD, which must never
  // reach the output.
  Bytes bits;                             // source rows, bottom row first
  std::vector<std::vector<Rgb>> expected;  // top row first
};

const std::vector<RowCase> kRowCases = {
    {"24 bits, width 1: rows of 4 bytes", 24, 1, 2, {},
     {0x01, 0x02, 0x03, 0xEE, 0x04, 0x05, 0x06, 0xEE},
     {{0x060504}, {0x030201}}},
    {"24 bits, width 4: rows of 12 bytes", 24, 4, 2, {},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     {{0x0F0E0D, 0x121110, 0x151413, 0x181716}, {0x030201, 0x060504, 0x090807, 0x0C0B0A}}},
    {"1 bit, width 9: rows of 4 bytes, only the top bit of the second byte", 1, 9, 2,
     {0x000000, 0xFFFFFF},
     {0b10100000, 0b11111111, 0x00, 0x00, 0b01010101, 0b01111111, 0xFF, 0xFF},
     {{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0},
      {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}}},
    {"4 bits: byte 0x12 gives entries 1 then 2", 4, 3, 1, palette16(),
     {0x12, 0x3F, 0xEE, 0xEE},
     {{0x112233, 0x445566, 0x778899}}},
    {"8 bits: a 256-entry table", 8, 3, 1, palette256(),
     {200, 0, 255, 0xEE},
     {{0xABCDEF, 0x000000, 0x010203}}},
    {"16 bits, width 3: rows of 8 bytes", 16, 3, 2, {},
     {0xFF, 0x7F, 0x21, 0x04, 0x00, 0x80, 0xAB, 0xCD, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xAB, 0xCD},
     {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x101010, 0x000000}}},
    {"32 bits: bottom row red, top row blue, fourth byte ignored", 32, 2, 2, {},
     {0, 0, 0xFF, 0x12, 0, 0, 0xFF, 0x34, 0xFF, 0, 0, 0x56, 0xFF, 0, 0, 0x78},
     {{0x0000FF, 0x0000FF}, {0xFF0000, 0xFF0000}}},
};

}  // namespace

// Each case packs its hand-laid bytes, converts them and compares every pixel, top row first. A
// failed conversion stops the case with its error text.
TEST(DibJpegEncoder, ConvertsEveryBitCountWithItsStrideAndOrder) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    const Converted out = convert(packDib(c.bitCount, c.width, c.height, c.table, c.bits),
                                  c.width, c.height);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.rows, c.expected);
  }
}

TEST(DibJpegEncoder, EightBitsIgnoreTheHeadersColourCount) {
  Bytes dib = packDib(8, 3, 1, palette256(), {200, 0, 255, 0xEE});
  // The colours-used field sits at offset 32. The block still holds all 256 entries, and entries
  // 200 and 255 must still be read.
  putLe(dib, 32, 16, 4);  // colours used: 16
  const Converted out = convert(dib, 3, 1);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.rows[0], (std::vector<Rgb>{0xABCDEF, 0x000000, 0x010203}));
}

// Each 5-bit component maps on its own, with the top bit ignored (0x8000 gives black, 0xFFFF
// white). Component 1 gives 0x10, 2 gives 0x18, 30 gives 0xF8 and 31 gives 0xFF, so the mapping is
// not a plain shift by three.
TEST(DibJpegEncoder, Expands555WithItsOwnTable) {
  const std::vector<std::pair<std::uint16_t, Rgb>> cases = {
      {0x7FFF, 0xFFFFFF}, {0x0421, 0x101010}, {0x8000, 0x000000}, {0x0842, 0x181818},
      {0x7BDE, 0xF8F8F8}, {0xFFFF, 0xFFFFFF}, {0x7C00, 0xFF0000}, {0x03E0, 0x00FF00},
  };
  for (const auto& [pixel, colour] : cases) EXPECT_EQ(Expand555Pixel(pixel), colour) << pixel;
}

TEST(DibJpegEncoder, ConverterRefusesWhatItCannotReadSafely) {
  // The good bitmap is 3 by 2 at 8 bits, with rows of (24 + 31) / 32 * 4 = 4 bytes, so it holds 40
  // + 1024 + 8 bytes and 9 output bytes a row.
  const Bytes good = packDib(8, 3, 2, palette256(), Bytes(8, 0));
  Bytes bigSize = good;
  putLe(bigSize, 0, 0xFFFFFFF0u, 4);
  Bytes hugeWidth = good;
  putLe(hugeWidth, 4, 0x7FFFFFFF, 4);
  Bytes hugeHeight = good;
  putLe(hugeHeight, 8, 0x7FFFFFFF, 4);
  struct Case {
    const char* name;
    Bytes dib;
    std::size_t size;
    int rowBytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no bitmap", {}, 0, 9, "Invalid input data"},
      {"row length 0", good, good.size(), 0, "Invalid input data"},
      {"rows shorter than the width", good, good.size(), 8, "Invalid input data"},
      {"block shorter than the header", good, 39, 9, "Invalid input data"},
      {"header size past the block", bigSize, bigSize.size(), 9, "Invalid input data"},
      {"colour table past the block", good, 40 + 1023, 9, "Invalid input data"},
      {"last row one byte short", good, good.size() - 1, 9, "Invalid input data"},
      {"huge width", hugeWidth, hugeWidth.size(), 9, "Invalid input data"},
      {"huge height", hugeHeight, hugeHeight.size(), 9, "Invalid input data"},
      {"bit count 2", packDib(2, 3, 2, {}, Bytes(8, 0)), 48, 9, "Invalid bitmap bit count"},
      {"bit count 0", packDib(0, 3, 2, {}, Bytes(8, 0)), 48, 9, "Invalid bitmap bit count"},
  };
  std::vector<Bytes> samples(2, Bytes(9, 0x5A));
  unsigned char* rows[] = {samples[0].data(), samples[1].data()};
  // Every refusal must return false, replace the "previous" text with the expected error, and
  // leave both 0x5A sample rows untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = "previous";
    const unsigned char* dib = c.dib.empty() ? nullptr : c.dib.data();
    EXPECT_FALSE(ConvertDibRows(dib, c.size, c.rowBytes, rows, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(samples, std::vector<Bytes>(2, Bytes(9, 0x5A)));
  }
  // A null error pointer still gives false.
  EXPECT_FALSE(ConvertDibRows(good.data(), good.size(), 9, rows, nullptr));
}

TEST(DibJpegEncoder, WriterChecksArgumentsAndLeavesNoFileOnFailure) {
  const Bytes dib = drawDib(24, 16, 16, {}, [](int, int) { return 0x336699u; });
  Bytes zeroWidth = dib;
  putLe(zeroWidth, 4, 0, 4);
  Bytes badBits = dib;
  putLe(badBits, 14, 2, 2);
  struct Case {
    const char* name;
    const Bytes* dib;
    std::size_t size;
    int quality;
    const char* file;  // inside the test folder; null for the empty path
    int result;
    std::string error;  // "*" for any non-empty text
    bool targetIsFolder = false;
  };
  // Quality is accepted from 0 to 100 inclusive. The width-0 case reaches libjpeg's fatal error,
  // which must come back as some error text and a result of 0. "Cannot open " is followed by the
  // full path.
  const std::vector<Case> cases = {
      {"quality -1", &dib, dib.size(), -1, "out.jpg", 0, "Invalid input data"},
      {"quality 101", &dib, dib.size(), 101, "out.jpg", 0, "Invalid input data"},
      {"quality 0", &dib, dib.size(), 0, "out.jpg", 1, ""},
      {"quality 100", &dib, dib.size(), 100, "out.jpg", 1, ""},
      {"no bitmap", nullptr, 0, 50, "out.jpg", 0, "Invalid input data"},
      {"empty path", &dib, dib.size(), 50, nullptr, 0, "Invalid input data"},
      {"block shorter than the header", &dib, 39, 50, "out.jpg", 0, "Invalid input data"},
      {"block shorter than the rows", &dib, dib.size() - 1, 50, "out.jpg", 0, "Invalid input data"},
      {"bit count 2", &badBits, badBits.size(), 50, "out.jpg", 0, "Invalid bitmap bit count"},
      {"width 0: libjpeg's fatal error", &zeroWidth, zeroWidth.size(), 50, "out.jpg", 0, "*"},
      {"folder that does not exist", &dib, dib.size(), 50, "missing/out.jpg", 0, "Cannot open "},
      {"target is a folder", &dib, dib.size(), 50, "out.jpg", 0, "Cannot open ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string path = c.file ? pathIn(dir, c.file) : std::string();
    if (c.targetIsFolder) QDir(dir.path()).mkdir("out.jpg");
    std::string error = "previous";
    EXPECT_EQ(SaveDibAsJpeg(c.dib ? c.dib->data() : nullptr, c.size, c.quality, path, &error),
              c.result);
    // "*" accepts any text that is not empty and differs from the "previous" value set before the
    // call.
    if (c.error == "*") {
      EXPECT_FALSE(error.empty());
      EXPECT_NE(error, "previous");
    } else {
      EXPECT_EQ(error, c.error == "Cannot open " ? c.error + path : c.error);
    }
    // Afterwards the folder holds only out.jpg, and only when the write succeeded or the test made
    // that folder itself, so a failure leaves no stray file.
    const bool kept = c.result || c.targetIsFolder;
    EXPECT_EQ(entriesOf(dir), kept ? QStringList{"out.jpg"} : QStringList{});
  }
}

TEST(DibJpegEncoder, WithoutAnErrorTextNothingHappens) {
  QTemporaryDir dir;
  const Bytes dib = drawDib(24, 8, 8, {}, [](int, int) { return 0u; });
  // Without an error text, even a valid bitmap gives 0 and no file is written.
  EXPECT_EQ(SaveDibAsJpeg(dib.data(), dib.size(), 50, pathIn(dir, "out.jpg"), nullptr), 0);
  EXPECT_TRUE(entriesOf(dir).isEmpty());
}

TEST(DibJpegEncoder, TopRowOfTheJpegIsTheLastRowOfTheBitmap) {
  QTemporaryDir dir;
  // The last row of bits in the block is the picture's top row, so the JPEG's top row must be the
  // blue one.
  const RowCase& c = kRowCases.back();  // 32 bits, 2 x 2, top row blue
  const Bytes dib = packDib(c.bitCount, c.width, c.height, c.table, c.bits);
  std::string error;
  ASSERT_EQ(SaveDibAsJpeg(dib.data(), dib.size(), 100, pathIn(dir, "out.jpg"), &error), 1);
  const QImage image(dir.filePath("out.jpg"));
  ASSERT_EQ(image.size(), QSize(2, 2));
  // Subsampling gives all four pixels one chroma; brightness tells blue from the brighter red.
  for (int x = 0; x < 2; ++x) {
    // For pure colours qGray gives 39 for blue and 87 for red, which leaves room for the 20 margin
    // even after chroma is shared.
    EXPECT_LT(qGray(image.pixel(x, 0)) + 20, qGray(image.pixel(x, 1)));
    EXPECT_GT(qBlue(image.pixel(x, 0)), qGreen(image.pixel(x, 0)) + 50);
  }
}

TEST(DibJpegEncoder, EveryBitCountDecodesToItsColours) {
  // 32 x 32 pictures of four uniform quadrants, so JPEG error stays small at their centres.
  const std::vector<Rgb> quad = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const std::vector<Rgb> two = {0x000000, 0xFFFFFF};
  const std::vector<std::uint32_t> words = {0x7C00, 0x03E0, 0x001F, 0x7FFF};
  // Table entries other than the four quadrant colours are grey 0x808080, so reading a wrong index
  // shows up as grey.
  std::vector<Rgb> table16(16, 0x808080), table256(256, 0x808080);
  std::copy(quad.begin(), quad.end(), table16.begin() + 4);
  std::copy(quad.begin(), quad.end(), table256.begin() + 100);
  // Quadrant 0 is the top left, 1 top right, 2 bottom left and 3 bottom right, each 16 pixels
  // wide. At 1 bit, quadrants 0 and 3 use index 1, which is white.
  auto quadrant = [](int x, int y) { return (y / 16) * 2 + x / 16; };
  struct Case {
    int bitCount;
    std::vector<Rgb> table;
    std::function<std::uint32_t(int, int)> value;
    std::vector<Rgb> expected;  // per quadrant: top left, top right, bottom left, bottom right
  };
  const std::vector<Case> cases = {
      {1, two, [&](int x, int y) { return quadrant(x, y) % 3 == 0 ? 1u : 0u; },
       {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}},
      {4, table16, [&](int x, int y) { return 4u + quadrant(x, y); }, quad},
      {8, table256, [&](int x, int y) { return 100u + quadrant(x, y); }, quad},
      {16, {}, [&](int x, int y) { return words[quadrant(x, y)]; }, quad},
      {24, {}, [&](int x, int y) { return quad[quadrant(x, y)]; }, quad},
      {32, {}, [&](int x, int y) { return quad[quadrant(x, y)] | 0xAB000000u; }, quad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    QTemporaryDir dir;
    const Bytes dib = drawDib(c.bitCount, 32, 32, c.table, c.value);
    std::string error;
    ASSERT_EQ(SaveDibAsJpeg(dib.data(), dib.size(), 100, pathIn(dir, "out.jpg"), &error), 1);
    const QImage image(dir.filePath("out.jpg"));
    ASSERT_EQ(image.size(), QSize(32, 32));
    for (int q = 0; q < 4; ++q) {
      // Samples the quadrant centres (8, 8), (24, 8), (8, 24) and (24, 24), allowing 8 levels of
      // error per channel. At 32 bits, the 0xAB top byte must not affect the colour.
      const QRgb got = image.pixel(8 + 16 * (q % 2), 8 + 16 * (q / 2));
      const Rgb want = c.expected[q];
      EXPECT_NEAR(qRed(got), int(want >> 16), 8) << "quadrant " << q;
      EXPECT_NEAR(qGreen(got), int(want >> 8 & 0xFF), 8) << "quadrant " << q;
      EXPECT_NEAR(qBlue(got), int(want & 0xFF), 8) << "quadrant " << q;
    }
  }
}

TEST(DibJpegEncoder, ReplacesAnExistingFileKeepingItsMode) {
  QTemporaryDir dir;
  QFile old(dir.filePath("out.jpg"));
  ASSERT_TRUE(writeOldFile(old));
  ASSERT_EQ(chmod(old.fileName().toUtf8().constData(), 0640), 0);
  const Bytes dib = drawDib(24, 8, 8, {}, [](int, int) { return 0x123456u; });
  std::string error = "previous";
  ASSERT_EQ(SaveDibAsJpeg(dib.data(), dib.size(), 50, pathIn(dir, "out.jpg"), &error), 1);
  EXPECT_EQ(error, "");
  EXPECT_EQ(QImage(dir.filePath("out.jpg")).size(), QSize(8, 8));
  struct stat status {};
  ASSERT_EQ(stat(pathIn(dir, "out.jpg").c_str(), &status), 0);
  // The replaced file keeps its 0640 mode, and no temporary file is left beside it.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(entriesOf(dir), QStringList{"out.jpg"});
}

TEST(DibJpegEncoder, FailedWriteLeavesTheExistingFileUntouched) {
  QTemporaryDir dir;
  QFile old(dir.filePath("out.jpg"));
  ASSERT_TRUE(writeOldFile(old));
  // Noise does not compress, so the file outgrows a 4 KiB file-size limit: a full disk.
  QRandomGenerator noise(8);
  const Bytes dib = drawDib(24, 256, 256, {}, [&](int, int) { return noise.generate() & 0xFFFFFF; });
  std::string error;
  int result = -1;
  {
    // FullDisk caps the file size at 4096 bytes while it is in scope, so the write of the noise
    // picture fails.
    FullDisk full(4096);
    result = SaveDibAsJpeg(dib.data(), dib.size(), 100, pathIn(dir, "out.jpg"), &error);
  }
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The old file keeps its content and is the only entry left, so the new data was never written
  // over it.
  EXPECT_EQ(old.readAll(), QByteArray("old content"));
  EXPECT_EQ(entriesOf(dir), QStringList{"out.jpg"});
}

TEST(DibJpegEncoder, ALockedFoldersWritableFileIsWrittenInPlace) {
  QTemporaryDir dir;
  QFile old(dir.filePath("out.jpg"));
  ASSERT_TRUE(writeOldFile(old));
  // The folder is owned by the test user with mode 0755, so nobody cannot create files there,
  // while out.jpg is writable at 0666.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  ASSERT_EQ(chmod(pathIn(dir, "out.jpg").c_str(), 0666), 0);
  const Bytes dib = drawDib(24, 8, 8, {}, [](int, int) { return 0x123456u; });
  std::string error = "previous";
  std::string newError;
  int result = -1;
  int newResult = -1;
  {
    const AsNobody nobody;
    if (!nobody.denies()) GTEST_SKIP() << "cannot give up root rights here";
    result = SaveDibAsJpeg(dib.data(), dib.size(), 50, pathIn(dir, "out.jpg"), &error);
    newResult = SaveDibAsJpeg(dib.data(), dib.size(), 50, pathIn(dir, "new.jpg"), &newError);
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(error, "");
  EXPECT_EQ(QImage(dir.filePath("out.jpg")).size(), QSize(8, 8));
  // Since no new file can be made beside the existing one, the existing out.jpg must be written in
  // place, while new.jpg fails with "Cannot open " and its path.
  EXPECT_EQ(newResult, 0) << "the folder takes no new file";
  EXPECT_EQ(newError, "Cannot open " + pathIn(dir, "new.jpg"));
  EXPECT_EQ(entriesOf(dir), QStringList{"out.jpg"});
}

TEST(DibJpegEncoder, ALinkIsWrittenThroughAndStaysALink) {
  QTemporaryDir targetDir;
  const QString target = targetDir.filePath("real.jpg");
  // The relative link text climbs from the link's folder into the target's folder, which relies on
  // both temporary folders sharing one parent.
  const QString relative =
      QStringLiteral("../%1/real.jpg").arg(QFileInfo(targetDir.path()).fileName());
  const Bytes dib = drawDib(24, 8, 8, {}, [](int, int) { return 0x123456u; });
  for (const QString& linkText : {target, relative}) {
    SCOPED_TRACE(linkText.toStdString());
    QTemporaryDir linkDir;
    QFile old(target);
    ASSERT_TRUE(writeOldFile(old));
    ASSERT_EQ(symlink(QFile::encodeName(linkText).constData(), pathIn(linkDir, "out.jpg").c_str()),
              0);
    std::string error;
    ASSERT_EQ(SaveDibAsJpeg(dib.data(), dib.size(), 50, pathIn(linkDir, "out.jpg"), &error), 1);
    // out.jpg is still a link afterwards, the target now holds the 8 by 8 JPEG, and no extra file
    // appears beside the target.
    EXPECT_TRUE(QFileInfo(linkDir.filePath("out.jpg")).isSymLink());
    EXPECT_EQ(QImage(target).size(), QSize(8, 8));
    EXPECT_EQ(entriesOf(targetDir), QStringList{"real.jpg"});
  }
}
