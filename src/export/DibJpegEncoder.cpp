#include "export/DibJpegEncoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

const char kInvalidInput[] = "Invalid input data";
const char kInvalidBitCount[] = "Invalid bitmap bit count";
const char kCannotOpen[] = "Cannot open ";
const char kCannotWrite[] = "Cannot write ";
constexpr std::size_t kHeaderBytes = 40;

// 5-bit component to 8 bits: 0 stays 0, 1 to 30 give 8v + 8, 31 gives 255.
constexpr std::array<std::uint8_t, 32> k5BitTable = [] {
  std::array<std::uint8_t, 32> table{};
  for (int v = 1; v < 31; ++v) table[v] = static_cast<std::uint8_t>(8 * v + 8);
  table[31] = 255;
  return table;
}();

std::uint16_t readLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t readLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t headerWidth(const unsigned char* dib) {
  return static_cast<std::int32_t>(readLe32(dib + 4));
}

std::int32_t headerHeight(const unsigned char* dib) {
  return static_cast<std::int32_t>(readLe32(dib + 8));
}

// Where the parts of a bitmap lie; extents in 64 bits so no header overflows them.
struct DibLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitCount = 0;
  const unsigned char* table = nullptr;  // entries of blue, green, red, reserved
  const unsigned char* bits = nullptr;   // source row 0, the bottom of the picture
  std::int64_t stride = 0;
};

bool isSupportedBitCount(int bitCount) {
  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// The table size follows from the bit count alone, whatever the header's count of colours.
int colourTableEntries(int bitCount) {
  return bitCount <= 8 ? 1 << bitCount : 0;
}

std::int64_t sourceStride(int bitCount, std::int64_t width) {
  switch (bitCount) {
    case 1: return ((width + 7) / 8 + 3) / 4 * 4;
    case 4: return ((width + 1) / 2 + 3) / 4 * 4;
    case 8: return (width + 3) / 4 * 4;
    case 16: return (2 * width + 3) / 4 * 4;
    case 24: return (3 * width + 3) / 4 * 4;
    default: return 4 * width;
  }
}

// False when the header, the colour table or the pixel rows would reach past the block.
bool locateParts(const unsigned char* dib, std::size_t dibSize, DibLayout& layout) {
  const std::uint64_t size = dibSize;
  const std::uint64_t tableStart = readLe32(dib);
  const std::uint64_t bitsStart = tableStart + 4u * colourTableEntries(layout.bitCount);
  if (tableStart > size || bitsStart > size) return false;
  layout.width = headerWidth(dib);
  layout.height = headerHeight(dib);
  layout.table = dib + tableStart;
  layout.bits = dib + bitsStart;
  if (layout.width <= 0 || layout.height <= 0) return true;  // no pixel to read
  layout.stride = sourceStride(layout.bitCount, layout.width);
  return static_cast<std::uint64_t>(layout.height) <=
         (size - bitsStart) / static_cast<std::uint64_t>(layout.stride);
}

void convertIndexedRow(const DibLayout& dib, const unsigned char* src, unsigned char* out) {
  const int bits = dib.bitCount;
  const unsigned mask = (1u << bits) - 1;
  for (std::int64_t x = 0; x < dib.width; ++x, out += 3) {
    const std::int64_t bitPos = x * bits;  // most significant bits first
    const unsigned index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & mask;
    const unsigned char* entry = dib.table + 4 * index;
    out[0] = entry[2];
    out[1] = entry[1];
    out[2] = entry[0];
  }
}

void convert555Row(const DibLayout& dib, const unsigned char* src, unsigned char* out) {
  for (std::int64_t x = 0; x < dib.width; ++x, src += 2, out += 3) {
    const std::uint32_t colour = Expand555Pixel(readLe16(src));
    out[0] = static_cast<unsigned char>(colour >> 16);
    out[1] = static_cast<unsigned char>(colour >> 8);
    out[2] = static_cast<unsigned char>(colour);
  }
}

// Exported frames are 32-bit: this loop also gets an AVX2 build, where its
// byte shuffles vectorise; the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define PIXEL_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_LOOP_CLONES
#endif

template <int kBytesPerPixel>
inline __attribute__((always_inline)) void swapBgrRow(const unsigned char* src, std::int64_t width,
                                                      unsigned char* out) {
  for (std::int64_t x = 0; x < width; ++x) {
    out[3 * x] = src[kBytesPerPixel * x + 2];
    out[3 * x + 1] = src[kBytesPerPixel * x + 1];
    out[3 * x + 2] = src[kBytesPerPixel * x];
  }
}

PIXEL_LOOP_CLONES void convertBgrRow(const unsigned char* src, std::int64_t width,
                                     unsigned char* out) {
  swapBgrRow<3>(src, width, out);
}

PIXEL_LOOP_CLONES void convertBgrxRow(const unsigned char* src, std::int64_t width,
                                      unsigned char* out) {
  swapBgrRow<4>(src, width, out);
}

void convertRow(const DibLayout& dib, const unsigned char* src, unsigned char* out) {
  if (dib.bitCount <= 8) {
    convertIndexedRow(dib, src, out);
  } else if (dib.bitCount == 16) {
    convert555Row(dib, src, out);
  } else if (dib.bitCount == 24) {
    convertBgrRow(src, dib.width, out);
  } else {
    convertBgrxRow(src, dib.width, out);
  }
}

int refuse(std::string* errorText, const std::string& text) {
  if (errorText) *errorText = text;
  return 0;
}

// libjpeg's standard manager ends the process on a fatal error; this one
// returns to the writer through longjmp with the formatted message.
struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the trap
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void leaveOnFatalError(j_common_ptr cinfo) {
  auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, trap->message);
  std::longjmp(trap->jump, 1);
}

void dropMessage(j_common_ptr) {}  // the encoder shows nothing itself

struct CompressionJob {
  jpeg_compress_struct cinfo;
  ErrorTrap trap;
  std::FILE* file;
  const unsigned char* dib;
  std::size_t dibSize;
  int quality;
  std::string* errorText;
};

// Compresses the bitmap into job.file. False when libjpeg raised a fatal
// error, whose text is then in job.trap.message. A fatal error leaves through
// longjmp, so nothing here may own a resource with a destructor.
bool compress(CompressionJob& job) {
  jpeg_compress_struct* cinfo = &job.cinfo;
  cinfo->err = jpeg_std_error(&job.trap.manager);
  job.trap.manager.error_exit = leaveOnFatalError;
  job.trap.manager.output_message = dropMessage;
  if (setjmp(job.trap.jump) != 0) return false;
  jpeg_create_compress(cinfo);
  jpeg_stdio_dest(cinfo, job.file);
  // A width or height of 0 or less is refused by libjpeg as a fatal error.
  cinfo->image_width = static_cast<JDIMENSION>(headerWidth(job.dib));
  cinfo->image_height = static_cast<JDIMENSION>(headerHeight(job.dib));
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job.quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                cinfo->input_components * cinfo->image_width,
                                                cinfo->image_height);
  const int rowBytes = static_cast<int>(cinfo->input_components * cinfo->image_width);
  if (ConvertDibRows(job.dib, job.dibSize, rowBytes, rows, job.errorText)) {
    jpeg_write_scanlines(cinfo, rows, cinfo->image_height);
    jpeg_finish_compress(cinfo);
  }
  return true;
}

// The file is written into a temporary file beside the target and renamed
// over it only when complete: a failure never destroys an existing file nor
// leaves a partial one. Where the folder takes no new file but the target is
// writable, the target is written in place (no temporary name).
struct OutputFile {
  std::FILE* file = nullptr;
  std::string tempName;
};

std::string folderPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link), so that a link is written through and stays a link.
std::string linkTarget(std::string path) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::string target(4096, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : folderPrefix(path) + target;
  }
  return path;
}

// An existing target that "wb" could not open stays refused, as a directory
// or a file without write permission would be.
bool targetRefused(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) || access(path.c_str(), W_OK) != 0;
}

OutputFile createTempBeside(const std::string& path) {
  static unsigned serial = 0;
  const std::string stem = folderPrefix(path) + ".pelmora-jpeg-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(serial++) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) fchmod(fd, target.st_mode & 07777);  // keep its mode
    if (std::FILE* file = fdopen(fd, "wb")) return {file, std::move(name)};
    close(fd);
    unlink(name.c_str());
    break;
  }
  return {};
}

OutputFile openOutput(const std::string& path) {
  if (targetRefused(path)) return {};
  OutputFile output = createTempBeside(path);
  if (!output.file) output.file = std::fopen(path.c_str(), "wbe");
  return output;
}

bool closeChecked(std::FILE* file) {
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  return std::fclose(file) == 0 && flushed;
}

// Compresses into the open file, closes it and sets *errorText on failure.
void writeOutput(CompressionJob& job, const std::string& path) {
  const bool survived = compress(job);
  jpeg_destroy_compress(&job.cinfo);
  if (!survived) *job.errorText = job.trap.message;
  if (!closeChecked(job.file) && job.errorText->empty()) *job.errorText = kCannotWrite + path;
}

}  // namespace

std::uint32_t Expand555Pixel(std::uint16_t pixel) {
  const std::uint32_t red = k5BitTable[(pixel >> 10) & 0x1F];
  const std::uint32_t green = k5BitTable[(pixel >> 5) & 0x1F];
  const std::uint32_t blue = k5BitTable[pixel & 0x1F];
  return red << 16 | green << 8 | blue;
}

bool ConvertDibRows(const unsigned char* dib, std::size_t dibSize, int rowBytes,
                    unsigned char** rows, std::string* errorText) {
  if (!dib || rowBytes <= 0 || dibSize < kHeaderBytes) return refuse(errorText, kInvalidInput);
  if (!errorText) return false;
  DibLayout layout;
  layout.bitCount = readLe16(dib + 14);
  if (!isSupportedBitCount(layout.bitCount)) return refuse(errorText, kInvalidBitCount);
  // Rows shorter than the width would be written past their end.
  if (!locateParts(dib, dibSize, layout) || rowBytes < 3 * layout.width) {
    return refuse(errorText, kInvalidInput);
  }
  if (layout.width <= 0) return true;  // rows without pixels
  for (std::int64_t y = 0; y < layout.height; ++y) {
    const std::int64_t source = layout.height - 1 - y;
    convertRow(layout, layout.bits + source * layout.stride, rows[y]);
  }
  return true;
}

int SaveDibAsJpeg(const unsigned char* dib, std::size_t dibSize, int quality, std::string path,
                  std::string* errorText) {
  if (quality < 0 || quality > 100 || !dib || dibSize < kHeaderBytes) {
    return refuse(errorText, kInvalidInput);
  }
  if (!errorText) return 0;
  if (path.empty()) return refuse(errorText, kInvalidInput);
  errorText->clear();
  const std::string target = linkTarget(path);
  const OutputFile output = openOutput(target);
  if (!output.file) return refuse(errorText, kCannotOpen + path);
  CompressionJob job{};
  job.file = output.file;
  job.dib = dib;
  job.dibSize = dibSize;
  job.quality = quality;
  job.errorText = errorText;
  writeOutput(job, path);
  if (output.tempName.empty()) return errorText->empty() ? 1 : 0;
  if (errorText->empty() && std::rename(output.tempName.c_str(), target.c_str()) != 0) {
    *errorText = kCannotOpen + path;
  }
  if (!errorText->empty()) unlink(output.tempName.c_str());
  return errorText->empty() ? 1 : 0;
}
