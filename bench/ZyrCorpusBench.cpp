// The GIF corpus of bench/make-gif-corpus.sh stored as ZYR against lossless
// animated WebP (gif2webp's defaults), with APNG beside for information:
// sizes, decoding on one core (against libwebp's animation decoder) and
// encoding time (against gif2webp), each against its reference in one run.
// The corpus is made once into BUILD/bench-corpus.
//   zyr_corpus_bench [ROUNDS]   (rounds of encoding, 3 by default)
#include <time.h>
#include <webp/demux.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "RunProgram.h"
#include "GifCorpus.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/MemorySource.h"

namespace {

// Files whose WebP is at least this many bytes count toward the worst per-file ratio. Smaller ones
// are marked with * in the table and left out, so a 3000-byte WebP whose ZYR is 6000 bytes (ratio
// 2.0) cannot fail the 1.5 target.
constexpr qint64 kLargeWebp = 4096;  // per-file ratios count from this WebP size up
// Decoding always runs this many rounds; the ROUNDS argument changes only the encoding rounds.
constexpr int kDecodeRounds = 10;   // a pass over the corpus takes a fraction of a second

// One GIF of the corpus and the paths of its three copies, all named after the GIF's base name in
// the output folder. makeApng fills the two counts and timeDecoding fills sameLastFrame.
struct Entry {
  QString name, gif, zyr, webp, apng;
  int gifImages = 0, apngFrames = 0;
  bool sameLastFrame = false;
};

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// Wall time of the whole process, in seconds; negative when it failed.
double timeProcess(const QString& program, const QStringList& args) {
  QElapsedTimer timer;
  timer.start();
  // The time covers the program's start, its run and its exit. A failure gives -1, which callers
  // test with < 0.
  return runProgram(program, args) ? double(timer.nsecsElapsed()) * 1e-9 : -1;
}

// CPU time of the calling thread only, so waits and other processes on the machine do not count
// toward decoding time.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  // An empty array when the file cannot be opened.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only builds paths; no file is written here. timeEncoding writes the .zyr and .webp files and
// makeApng writes the .apng.
std::vector<Entry> entriesFor(const QStringList& gifs, const QDir& out) {
  std::vector<Entry> entries;
  for (const QString& gif : gifs) {
    Entry e;
    e.name = QFileInfo(gif).completeBaseName();
    e.gif = gif;
    e.zyr = out.filePath(e.name + ".zyr");
    e.webp = out.filePath(e.name + ".webp");
    e.apng = out.filePath(e.name + ".apng");
    entries.push_back(e);
  }
  return entries;
}

// --- encoding ---------------------------------------------------------------

struct EncodeTimes {
  // Starting high lets the first round's totals always win the std::min below.
  double zyr = 1e9, webp = 1e9;
};

// Both encoders over the whole corpus, file by file in turn so both meet the
// same conditions; the best round of each. Also leaves the files the size
// table reads.
bool timeEncoding(const std::vector<Entry>& entries, const QString& zyrTool, int rounds, EncodeTimes& best) {
  for (int round = 0; round < rounds; ++round) {
    // Totals restart each round, so `best` holds the fastest whole-corpus round, not a sum of
    // per-file bests.
    EncodeTimes total{0, 0};
    for (const Entry& e : entries) {
      const double zyr = timeProcess(zyrTool, {QStringLiteral("encode"), e.gif, QStringLiteral("-o"), e.zyr});
      const double webp = timeProcess(QStringLiteral("gif2webp"), {QStringLiteral("-quiet"), e.gif, QStringLiteral("-o"), e.webp});
      // The first failing file stops everything. `best` may then hold only earlier rounds, and
      // main gives up.
      if (zyr < 0 || webp < 0) return false;
      total.zyr += zyr;
      total.webp += webp;
    }
    best.zyr = std::min(best.zyr, total.zyr);
    best.webp = std::min(best.webp, total.webp);
  }
  return true;
}

// --- APNG, for information --------------------------------------------------

int gifImageCount(const QString& gif) {
  QString info;
  runProgram(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gif}, &info);
  // Takes N from "N images" (or "1 image") in gifsicle's output. If gifsicle fails or the text
  // does not match, the result is 0, which apngsComplete reports.
  return QRegularExpression(QStringLiteral("(\\d+) images?")).match(info).captured(1).toInt();
}

// Frames a complete decode of the APNG gives; 0 when the decoder reports
// any error.
int apngFrameCount(const QString& apng) {
  QProcess probe;
  // -count_frames makes ffprobe decode the whole stream, and csv=p=0 prints nb_read_frames as a
  // bare number.
  probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames",
                                          "-of", "csv=p=0", apng});
  // Like runProgram, waits at most ten minutes. A timeout or a non-zero exit counts as no frames.
  if (!probe.waitForFinished(600000) || probe.exitCode() != 0) return 0;
  const QByteArray errors = probe.readAllStandardError();
  if (!errors.isEmpty()) std::fprintf(stderr, "%s: %s", qPrintable(apng), errors.constData());
  // With -v error, anything on stderr is an error. It is shown above and turns the count into 0,
  // so apngsComplete flags the file.
  return errors.isEmpty() ? probe.readAllStandardOutput().trimmed().toInt() : 0;
}

// One output frame per GIF image (no frames dropped or doubled for timing).
bool makeApng(Entry& e) {
  // passthrough keeps each input frame as it comes, -plays 0 loops forever, and -y overwrites an
  // APNG left by a previous call.
  if (!runProgram(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", e.gif, "-fps_mode",
                                      "passthrough", "-plays", "0", "-f", "apng", e.apng}))
    return false;
  e.gifImages = gifImageCount(e.gif);
  e.apngFrames = apngFrameCount(e.apng);
  return true;
}

// --- decoding ---------------------------------------------------------------

struct ZyrFile {
  // Made with the file so openZyr can open it. The decoder then shares this same reader.
  std::shared_ptr<zyr::Reader> reader = std::make_shared<zyr::Reader>();
  std::unique_ptr<zyr::Decoder> decoder;
};

struct WebpDecoderDelete {
  // Lets the unique_ptr below free the decoder with libwebp's own function.
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

struct WebpFile {
  // The bytes must stay unchanged while the decoder lives. Declared before `decoder`, they are
  // destroyed after it.
  QByteArray bytes;  // the decoder reads from here
  std::unique_ptr<WebPAnimDecoder, WebpDecoderDelete> decoder;
  WebPAnimInfo info{};
  // Points into the decoder's own buffer once decodeWebpPass has run, and stays nullptr for a file
  // with no frames.
  const std::uint8_t* lastFrame = nullptr;
};

bool openZyr(const QString& path, ZyrFile& file) {
  const QByteArray bytes = readAll(path);
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  // The file's bytes are copied into a vector that the memory source takes over. The decoder is
  // built only after the reader has opened.
  if (!file.reader->open(std::make_shared<zyr::MemorySource>(std::move(data)))) return false;
  file.decoder = std::make_unique<zyr::Decoder>(file.reader);
  return true;
}

bool openWebp(const QString& path, WebpFile& file) {
  file.bytes = readAll(path);
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return false;
  options.color_mode = MODE_BGRA;  // the byte order ZYR pictures have
  // No worker threads, so the WebP side is timed on one core like ZYR.
  options.use_threads = 0;
  const WebPData data{reinterpret_cast<const std::uint8_t*>(file.bytes.constData()), std::size_t(file.bytes.size())};
  file.decoder.reset(WebPAnimDecoderNew(&data, &options));
  // A null decoder (bytes libwebp rejects) or missing info makes the open fail.
  return file.decoder && WebPAnimDecoderGetInfo(file.decoder.get(), &file.info);
}

// CPU time of one pass over every frame of every file.
double decodeZyrPass(std::vector<ZyrFile>& files) {
  // Seeks each frame in order. The picture left in each decoder after the pass is the one
  // timeDecoding compares; a failed seek gives -1.
  const double start = threadSeconds();
  for (ZyrFile& file : files)
    for (std::uint32_t f = 0; f < file.reader->frameCount(); ++f)
      if (!file.decoder->seek(f)) return -1;
  return threadSeconds() - start;
}

double decodeWebpPass(std::vector<WebpFile>& files) {
  const double start = threadSeconds();
  for (WebpFile& file : files) {
    // Rewinds to the first frame. Without it, every round after the first would find no more
    // frames and time nothing.
    WebPAnimDecoderReset(file.decoder.get());
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(file.decoder.get()))
      if (!WebPAnimDecoderGetNext(file.decoder.get(), &frame, &timestamp)) return -1;
    // The last frame decoded, kept for the comparison in timeDecoding.
    file.lastFrame = frame;
  }
  return threadSeconds() - start;
}

// Both lossless copies of one GIF end on the same picture; fully
// transparent pixels may keep any colour.
bool samePicture(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels) {
  // Works on 4-byte pixels, skipped only when both alphas are 0. For example, (10,20,30,0) against
  // (0,0,0,0) is skipped, while (10,20,30,0) against (10,20,30,255) differs and gives false.
  for (std::size_t i = 0; i < pixels * 4; i += 4)
    if ((a[i + 3] != 0 || b[i + 3] != 0) && std::memcmp(a + i, b + i, 4) != 0) return false;
  return true;
}

// Best single-pass times. The frame counts are summed once when the files are opened, and each
// format's rate uses its own count.
struct DecodeTimes {
  double zyr = 1e9, webp = 1e9;
  long zyrFrames = 0, webpFrames = 0;
};

bool timeDecoding(std::vector<Entry>& entries, int rounds, DecodeTimes& best) {
  std::vector<ZyrFile> zyrFiles(entries.size());
  std::vector<WebpFile> webpFiles(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // All files are opened before any timing. One file that fails to open ends the decoding
    // benchmark.
    if (!openZyr(entries[i].zyr, zyrFiles[i]) || !openWebp(entries[i].webp, webpFiles[i])) return false;
    best.zyrFrames += long(zyrFiles[i].reader->frameCount());
    best.webpFrames += long(webpFiles[i].info.frame_count);
  }
  // Rounds in turn, so a busy moment of the machine hits both.
  for (int round = 0; round < rounds; ++round) {
    // ZYR and WebP passes alternate, and each keeps its fastest pass.
    const double zyr = decodeZyrPass(zyrFiles), webp = decodeWebpPass(webpFiles);
    if (zyr < 0 || webp < 0) return false;
    best.zyr = std::min(best.zyr, zyr);
    best.webp = std::min(best.webp, webp);
  }
  // Uses the pictures left by the last round. Canvas sizes are compared first, so samePicture
  // never reads past a smaller picture.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const zyr::Reader& reader = *zyrFiles[i].reader;
    entries[i].sameLastFrame = reader.width() == webpFiles[i].info.canvas_width &&
                               reader.height() == webpFiles[i].info.canvas_height &&
                               samePicture(zyrFiles[i].decoder->pixels(), webpFiles[i].lastFrame,
                                           std::size_t(reader.width()) * reader.height());
  }
  return true;
}

// --- report -----------------------------------------------------------------

struct SizeTotals {
  // worstLarge starts at 0, so worstName stays empty when no WebP reaches kLargeWebp.
  double zyr = 0, webp = 0, apng = 0, worstLarge = 0;
  QString worstName;
};

// Reads every size from disk, prints one row per file and a total row, and returns the sums for
// reportSizes.
SizeTotals printTable(const std::vector<Entry>& entries) {
  std::printf("%-26s %6s %9s %9s %9s %9s %8s %8s %s\n", "file", "frames", "GIF", "ZYR", "WebP", "APNG", "ZYR/WebP",
              "APNG/WebP", "last frames agree");
  SizeTotals t;
  for (const Entry& e : entries) {
    const double zyr = double(sizeOf(e.zyr)), webp = double(sizeOf(e.webp)), apng = double(sizeOf(e.apng));
    const bool large = sizeOf(e.webp) >= kLargeWebp;
    std::printf("%-26s %6d %9lld %9.0f %9.0f %9.0f %7.3f%s %8.3f %s\n", qPrintable(e.name), e.gifImages,
                sizeOf(e.gif), zyr, webp, apng, zyr / webp, large ? " " : "*", apng / webp,
                e.sameLastFrame ? "yes" : "NO");
    t.zyr += zyr;
    t.webp += webp;
    t.apng += apng;
    // Only files at or above kLargeWebp can become the worst ratio.
    if (large && zyr / webp > t.worstLarge) {
      t.worstLarge = zyr / webp;
      t.worstName = e.name;
    }
  }
  // The total ratio is of summed bytes, so big files weigh more. Files of 1000/1000 and 100/200
  // give 1100/1200 = 0.917, not the 0.75 mean of their ratios.
  std::printf("%-26s %6s %9s %9.0f %9.0f %9.0f %7.3f  %8.3f\n", "total", "", "", t.zyr, t.webp, t.apng,
              t.zyr / t.webp, t.apng / t.webp);
  std::printf("(* WebP under %lld bytes: not in the per-file target)\n", kLargeWebp);
  return t;
}

// Names every mismatching file rather than stopping at the first. A count of 0 (a failed gifsicle
// or ffprobe) always counts as incomplete.
bool apngsComplete(const std::vector<Entry>& entries) {
  bool complete = true;
  for (const Entry& e : entries)
    if (e.apngFrames == 0 || e.apngFrames != e.gifImages) {
      std::printf("APNG of %s: %d frames of %d GIF images\n", qPrintable(e.name), e.apngFrames, e.gifImages);
      complete = false;
    }
  return complete;
}

// Targets are a ZYR total at most WebP's and no large file above 1.5 times WebP. APNG is only
// shown, with its label noting missing frames.
void reportSizes(const SizeTotals& t, bool apngComplete) {
  const double total = t.zyr / t.webp;
  reportFigure("zyr corpus size, ZYR / WebP total", total, "x", "<= 1", total <= 1);
  reportFigure("zyr corpus size, worst ZYR / WebP of a file (WebP >= 4 KiB; " + t.worstName.toStdString() + ")",
               t.worstLarge, "x", "<= 1.5", t.worstLarge <= 1.5);
  reportFigure(std::string("zyr corpus size, APNG / WebP total") + (apngComplete ? "" : " (APNG frames missing)"),
               t.apng / t.webp, "x", "for information", true);
}

void reportDecoding(const DecodeTimes& d) {
  // Frames per CPU-second. ZYR at 3000 frames in 0.5 s (6000/s) against WebP at 3000 in 2 s
  // (1500/s) gives 4, which meets the ≥ 3 target.
  const double zyrFps = double(d.zyrFrames) / d.zyr, webpFps = double(d.webpFrames) / d.webp;
  std::printf("corpus decode on one core: ZYR %ld frames in %.3f s, WebP %ld frames in %.3f s\n", d.zyrFrames, d.zyr,
              d.webpFrames, d.webp);
  reportFigure("zyr corpus decode, ZYR / WebP frames/s on one core", zyrFps / webpFps, "x", ">= 3",
               zyrFps / webpFps >= 3);
  reportFigure("zyr corpus decode ZYR", zyrFps, "frames/s", "for information", true);
  reportFigure("zyr corpus decode WebP (libwebp)", webpFps, "frames/s", "for information", true);
}

void reportEncoding(const EncodeTimes& e) {
  // Wall times of whole processes, start-up included, compared as totals of the best rounds.
  reportFigure("zyr corpus encode, zyr encode / gif2webp wall time", e.zyr / e.webp, "x", "<= 1",
               e.zyr / e.webp <= 1);
  reportFigure("zyr corpus encode zyr total", e.zyr, "s", "for information", true);
  reportFigure("zyr corpus encode gif2webp total", e.webp, "s", "for information", true);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Encoding rounds come from the first argument, at least 1, and default to 3.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // The build folder is the parent of this program's folder; tools/zyr and bench-corpus are found
  // there.
  const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
  GifCorpus corpus(QStringLiteral(PELMORA_SOURCE_DIR "/bench/make-gif-corpus.sh"), build.filePath("bench-corpus"));
  if (!corpus.prepare()) return 1;
  // Encoded copies go to a temporary folder that is removed when main returns.
  QTemporaryDir out;
  std::vector<Entry> entries = entriesFor(corpus.gifs(), QDir(out.path()));

  EncodeTimes encode;
  // Must run before decoding and the table, since it writes the .zyr and .webp files they read.
  if (!timeEncoding(entries, build.filePath(QStringLiteral("tools/zyr")), rounds, encode)) return 1;
  for (Entry& e : entries)
    if (!makeApng(e)) return 1;
  DecodeTimes decode;
  if (!timeDecoding(entries, kDecodeRounds, decode)) return 1;

  // All output comes after the measurements, so printing never overlaps a timed part.
  std::printf("zyr corpus: %zu GIFs of %s, %d rounds\n", entries.size(), qPrintable(corpus.folder()), rounds);
  const SizeTotals sizes = printTable(entries);
  // apngsComplete prints its mismatches after the table.
  reportSizes(sizes, apngsComplete(entries));
  reportDecoding(decode);
  reportEncoding(encode);
  return 0;
}
