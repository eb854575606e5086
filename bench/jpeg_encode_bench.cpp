// Encodes a 3840 x 2160 32-bit frame at quality 50 with SaveDibAsJpeg and
// compares the best time against cjpeg -quality 50 -baseline on the same
// pixels written as a PPM file.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "export/DibJpegEncoder.h"

extern char** environ;

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kQuality = 50;
constexpr int kRuns = 15;

// A frame-like picture: smooth gradients, hard-edged shapes and a little grain.
unsigned char sample(int x, int y, int channel) {
  const int gradient = (x * (channel + 1) / 15 + y / (channel + 2)) & 0xFF;
  const bool inShape = ((x / 480) + (y / 270)) % 3 == channel;
  const int grain = ((x * 7919 + y * 104729 + channel * 31) >> 3) & 7;
  return static_cast<unsigned char>(std::min(255, (inShape ? 255 - gradient : gradient) + grain));
}

std::vector<unsigned char> makeFrame() {
  std::vector<unsigned char> dib(40 + std::size_t{4} * kWidth * kHeight);
  const std::int32_t header[] = {40, kWidth, kHeight};
  std::copy_n(reinterpret_cast<const unsigned char*>(header), sizeof header, dib.begin());
  dib[12] = 1;
  dib[14] = 32;
  for (int row = 0; row < kHeight; ++row) {
    unsigned char* out = dib.data() + 40 + std::size_t{4} * kWidth * row;
    const int y = kHeight - 1 - row;  // rows are stored bottom-up
    for (int x = 0; x < kWidth; ++x, out += 4) {
      out[0] = sample(x, y, 2);
      out[1] = sample(x, y, 1);
      out[2] = sample(x, y, 0);
    }
  }
  return dib;
}

void writePpm(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
  std::vector<unsigned char> row(std::size_t{3} * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) row[std::size_t{3} * x + c] = sample(x, y, c);
    }
    file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
}

bool runCjpeg(const std::string& ppm, const std::string& jpeg) {
  std::vector<std::string> args = {"cjpeg", "-quality", std::to_string(kQuality), "-baseline",
                                   "-outfile", jpeg, ppm};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cjpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wall time of one run in seconds; negative when it fails.
double timed(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) return -1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

}  // namespace

int main() {
  char folder[] = "/tmp/pelmora-jpeg-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  const std::vector<unsigned char> dib = makeFrame();
  writePpm(dir + "/frame.ppm");
  std::string error;
  // Runs alternate, so both sides see the same load on a shared machine; the best of each counts.
  double ours = 1e9;
  double reference = 1e9;
  for (int i = 0; i < kRuns && ours >= 0 && reference >= 0; ++i) {
    ours = std::min(ours, timed([&] {
      return SaveDibAsJpeg(dib.data(), dib.size(), kQuality, dir + "/ours.jpg", &error) == 1;
    }));
    reference = std::min(reference,
                         timed([&] { return runCjpeg(dir + "/frame.ppm", dir + "/cjpeg.jpg"); }));
  }
  const auto oursBytes = std::filesystem::file_size(dir + "/ours.jpg");
  const auto cjpegBytes = std::filesystem::file_size(dir + "/cjpeg.jpg");
  std::filesystem::remove_all(dir);
  if (ours < 0 || reference < 0) {
    std::fprintf(stderr, "jpeg bench: a run failed (%s)\n", error.c_str());
    return 1;
  }
  std::printf("jpeg %dx%d q%d: SaveDibAsJpeg %.3f s (%ju bytes), cjpeg %.3f s (%ju bytes)\n",
              kWidth, kHeight, kQuality, ours, static_cast<std::uintmax_t>(oursBytes), reference,
              static_cast<std::uintmax_t>(cjpegBytes));
  const double ratio = ours / reference;
  reportFigure("jpeg encode 3840x2160 q50 / cjpeg", ratio, "x", "<= 1.15", ratio <= 1.15);
  return 0;
}
