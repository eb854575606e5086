/*
 * Parses the `zyr` command line and runs one subcommand. run() dispatches on the first word. Each
 * subcommand answers --help first, then pulls its options out with takeOption() and treats what is
 * left as positional arguments. encode feeds a FrameSource (pictures or raw video) into
 * zyr::Writer through a FileSink that is committed only after the last frame. export, info and
 * extract open a zyr::Reader, and export and extract decode frames with zyr::Decoder. The returned
 * value is the exit status: 0 for success, 1 for a failure, 2 for bad usage.
 */
#include "tools/ZyrCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/ImageInput.h"
#include "tools/PngFolderWriter.h"
#include "tools/RawVideoInput.h"
#include "tools/WebpAnimationWriter.h"
#include "tools/SampleMaker.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/EncodingCensus.h"
#include "zyr/format/FileSink.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/Writer.h"

namespace {

// Printed to the out stream with status 0 when help is asked for, and to the error stream with
// status 2 when the command is missing or unknown.
const char* const kMainHelp =
    "usage: zyr COMMAND [ARGS]\n"
    "  encode INPUT... -o OUT.zyr [--delay MS]   animated GIF, APNG or WebP, or still PNG,\n"
    "                                            JPEG or WebP pictures to ZYR\n"
    "  encode --raw WxH --fps N - -o OUT.zyr     raw RGBA video frames on standard input to ZYR\n"
    "  export FILE -o OUT.webp | -o DIR/         ZYR to an animated WebP, or a folder of PNGs\n"
    "  info FILE                                 size, frames, durations, total time\n"
    "  extract FILE N -o OUT.png|OUT.jpg         frame N (from 0) as a picture\n"
    "  sample --list | NAME -o OUT.zyr | --all DIR   demo animations\n"
    "encode composes frames as web browsers show them: a GIF's \"restore to\n"
    "background\" leaves transparency, and delays of 10 ms or less last 100 ms.\n"
    "`zyr COMMAND --help` tells more.\n";

// The --level defaults described here are not set in this file: with no --level, the options keep
// WriterOptions' own levels.
const char* const kEncodeHelp =
    "usage: zyr encode INPUT... -o OUT.zyr [--delay MS] [--level N] [--key-interval N] [--format 1.0]\n"
    "       zyr encode --raw WIDTHxHEIGHT --fps N[/D] INPUT|- -o OUT.zyr [--level N] ...\n"
    "Makes a ZYR file of the frames of the inputs, in the order given. The kind of\n"
    "each input is told by its content, not its name:\n"
    "  animated GIF, animated PNG (APNG), animated WebP   every frame, with its delay\n"
    "  PNG, JPEG, still WebP                              one frame of --delay ms\n"
    "All pictures must have the same size, at most 16384 x 16384.\n"
    "Frames are composed as web browsers show them:\n"
    "  - a GIF frame's \"restore to background\" clears its area to transparent, not\n"
    "    to the file's background colour (which other programs use); the canvas\n"
    "    starts transparent, and parts of frames outside it are cut off\n"
    "  - a delay of 10 ms or less (0 included) in a GIF, APNG or WebP lasts 100 ms\n"
    "Delays that are not whole milliseconds are rounded so that they add up to\n"
    "the exact total; frames last at most an hour.\n"
    "  --delay MS         time each still picture is shown (default 100)\n"
    "  --raw WxH          the input (- for standard input) is raw video: frames of\n"
    "                     W x H pixels, 4 bytes each in the order R, G, B, A, until\n"
    "                     the input ends, e.g. from\n"
    "                     ffmpeg -i clip.mp4 -f rawvideo -pix_fmt rgba -\n"
    "  --fps N[/D]        frame rate of raw video, up to 1000 (30, 25, 30000/1001);\n"
    "                     30 frames/s last 33, 34, 33, ... ms\n"
    "  --level N          zstd compression level 1..19 for every frame (by default\n"
    "                     19, and for frames of more than 256 KiB of pixel data\n"
    "                     or pictures of more than 2 MiB, as in video, 15 for\n"
    "                     whole pictures, 12 for changed rectangles)\n"
    "  --key-interval N   store a whole frame at least every N frames (default 120)\n"
    "  --format 1.0       a file that readers of ZYR 1.0 can play: frames stored as\n"
    "                     rows of BGRA, without palettes, runs or row filters\n"
    "                     (larger; by default the file is 1.1 where that packs smaller)\n"
    "A failed encode leaves no OUT.zyr (an existing one stays as it was).\n";

const char* const kExportHelp =
    "usage: zyr export FILE -o OUT.webp\n"
    "       zyr export FILE -o DIR/\n"
    "Writes the frames of a ZYR file for other programs:\n"
    "  OUT.webp   a lossless animated WebP with the same frames and durations,\n"
    "             repeating forever (at most 16383 x 16383); browsers show frames\n"
    "             of 10 ms or less for 100 ms\n"
    "  DIR/       (ending in / or an existing folder) every frame as a PNG,\n"
    "             frame-00000.png, frame-00001.png, ... (more digits when the\n"
    "             frames need them); PNGs hold no durations, so\n"
    "             `zyr encode DIR/*.png --delay MS` brings back frames of one delay\n"
    "A failed export leaves no partial OUT.webp and removes the PNGs it wrote.\n";

const char* const kInfoHelp =
    "usage: zyr info FILE\n"
    "Checks a ZYR file and prints its size, frame count, frame durations and total time.\n";

const char* const kExtractHelp =
    "usage: zyr extract FILE N -o OUT.png|OUT.jpg\n"
    "Writes frame N (counted from 0) as a PNG or JPEG picture, by the output's extension.\n";

const char* const kSampleHelp =
    "usage: zyr sample --list\n"
    "       zyr sample NAME -o OUT.zyr\n"
    "       zyr sample --all DIR\n"
    "Writes procedurally drawn demo animations: one by name, or all of them into DIR\n"
    "as NAME.zyr.\n";

// Any position counts, so `zyr encode a.gif -h` prints help instead of encoding. A value such as
// `-o -h` also counts as a help request.
bool wantsHelp(const QStringList& args) {
  return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

// Needs at least one frame, since both results of minmax_element are dereferenced. For example,
// durations 40, 40 and 100 with a total of 180 give "40 to 100 ms, 60.00 ms on average".
QString describeDurations(const zyr::Reader& reader) {
  const auto& frames = reader.frames();
  const auto [low, high] = std::minmax_element(frames.begin(), frames.end(), [](const auto& a, const auto& b) {
    return a.durationMs < b.durationMs;
  });
  if (low->durationMs == high->durationMs) return QStringLiteral("%1 ms each").arg(low->durationMs);
  return QStringLiteral("%1 to %2 ms, %3 ms on average")
      .arg(low->durationMs)
      .arg(high->durationMs)
      .arg(double(reader.totalDurationMs()) / frames.size(), 0, 'f', 2);
}

// The path is turned into the local 8-bit file name encoding. If the file cannot be opened,
// `reader` is left untouched. If Reader::open fails, `reader` still holds the new Reader. The
// Reader is shared because each Decoder takes it by shared_ptr.
zyr::Status openReader(const QString& path, std::shared_ptr<zyr::Reader>& reader) {
  std::unique_ptr<zyr::FileSource> file;
  zyr::Status status = zyr::FileSource::open(QFile::encodeName(path).toStdString(), file);
  if (!status) return status;
  reader = std::make_shared<zyr::Reader>();
  return reader->open(std::move(file));
}

// "WIDTHxHEIGHT" of --raw.
bool parseSize(const QString& text, int& width, int& height) {
  // Splits only on a lowercase x, so "640X360" and "640x360x2" are refused. Both parts must parse
  // as integers above zero. No upper limit is applied here.
  const QStringList parts = text.split(QLatin1Char('x'));
  bool widthOk = false, heightOk = false;
  if (parts.size() != 2) return false;
  width = parts[0].toInt(&widthOk);
  height = parts[1].toInt(&heightOk);
  return widthOk && heightOk && width > 0 && height > 0;
}

// "N" or "N/D" frames a second, as the milliseconds a frame lasts; false
// unless each frame lasts 1 ms to an hour.
bool parseFrameRate(const QString& text, double& frameMs) {
  // The result is 1000 × D / N ms. For example, "30" gives 33.33 ms and "30000/1001" gives 33.367
  // ms. "1001" gives 0.999 ms and is refused, which caps the rate at 1000 frames a second.
  const QStringList parts = text.split(QLatin1Char('/'));
  // denominatorOk starts true only when there is no slash, since then no denominator is parsed and
  // 1 is used.
  bool numeratorOk = false, denominatorOk = parts.size() == 1;
  const qlonglong numerator = parts[0].toLongLong(&numeratorOk);
  const qlonglong denominator = parts.size() == 2 ? parts[1].toLongLong(&denominatorOk) : 1;
  if (parts.size() > 2 || !numeratorOk || !denominatorOk || numerator < 1 || denominator < 1) return false;
  frameMs = 1000.0 * double(denominator) / double(numerator);
  return frameMs >= 1.0 && frameMs <= double(zyr::kMaxDurationMs);
}

// A trailing slash marks a folder even when it does not exist yet. Without one, the path names a
// file unless a folder of that name already exists.
bool isFolderTarget(const QString& path) {
  return path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir();
}

}  // namespace

// A help request (status 0) goes to the out stream. A usage error goes to the error stream, and
// the caller's status is returned unchanged.
int ZyrCommand::usage(const char* text, int status) {
  (status == 0 ? m_out : m_err) << text;
  return status;
}

// Every runtime failure is printed with the "zyr: " prefix and gives exit status 1.
int ZyrCommand::fail(const QString& message) {
  m_err << "zyr: " << message << "\n";
  return 1;
}

// Removes "--name VALUE" from args. ok turns false when the value is missing.
bool ZyrCommand::takeOption(QStringList& args, const QString& name, QString& value, bool& ok) {
  // Only the first occurrence is taken. A repeated option stays in `args` with its value; in
  // encode it is then reported as an unknown option. `ok` is never set back to true, so callers
  // start it at true and one missing value among several calls keeps it false. A value may itself
  // start with '-', as in `-o -`.
  const qsizetype at = args.indexOf(name);
  if (at < 0) return false;
  if (at + 1 >= args.size()) {
    ok = false;
    args.removeAt(at);
    return false;
  }
  value = args.takeAt(at + 1);
  args.removeAt(at);
  return true;
}

// `args` excludes the program name, as main() passes it. The help words are recognised here only
// as the first argument.
int ZyrCommand::run(const QStringList& args) {
  if (args.isEmpty()) return usage(kMainHelp, 2);
  const QString command = args.front();
  const QStringList rest = args.mid(1);
  if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
    return usage(kMainHelp, 0);
  if (command == QLatin1String("encode")) return encode(rest);
  if (command == QLatin1String("export")) return exportFrames(rest);
  if (command == QLatin1String("info")) return info(rest);
  if (command == QLatin1String("extract")) return extract(rest);
  if (command == QLatin1String("sample")) return sample(rest);
  m_err << "zyr: unknown command " << command << "\n";
  return usage(kMainHelp, 2);
}

// Every option is removed before anything is checked, so options may appear anywhere among the
// inputs. The defaults "100" and "120" are strings, parsed like values given by the user.
int ZyrCommand::encode(const QStringList& given) {
  if (wantsHelp(given)) return usage(kEncodeHelp, 0);
  QStringList args = given;
  bool ok = true;
  QString output, delay = QStringLiteral("100"), level, interval = QStringLiteral("120"), raw, fps, format;
  takeOption(args, QStringLiteral("-o"), output, ok);
  takeOption(args, QStringLiteral("--delay"), delay, ok);
  takeOption(args, QStringLiteral("--level"), level, ok);
  takeOption(args, QStringLiteral("--key-interval"), interval, ok);
  takeOption(args, QStringLiteral("--raw"), raw, ok);
  takeOption(args, QStringLiteral("--fps"), fps, ok);
  takeOption(args, QStringLiteral("--format"), format, ok);
  bool delayOk = false, levelOk = false, intervalOk = false;
  const int delayMs = delay.toInt(&delayOk);
  const int levelValue = level.isEmpty() ? 0 : level.toInt(&levelOk);
  if (level.isEmpty()) levelOk = true;
  const int intervalValue = interval.toInt(&intervalOk);
  // A missing or valueless option, no -o, or no inputs is a usage error with status 2. These are
  // checked before the numeric ranges.
  if (!ok || output.isEmpty() || args.isEmpty()) return usage(kEncodeHelp, 2);
  // --delay is validated even for raw video, which does not use it.
  if (!delayOk || delayMs < 1 || delayMs > int(zyr::kMaxDurationMs))
    return fail(QStringLiteral("--delay must be 1..3600000"));
  if (!levelOk || (!level.isEmpty() && (levelValue < 1 || levelValue > 19)))
    return fail(QStringLiteral("--level must be 1..19"));
  if (!intervalOk || intervalValue < 1) return fail(QStringLiteral("--key-interval must be at least 1"));
  if (!format.isEmpty() && format != QLatin1String("1.0") && format != QLatin1String("1.1"))
    return fail(QStringLiteral("--format must be 1.0 or 1.1"));
  // Whatever is left and starts with '-' is an unknown option, except the lone "-" that means
  // standard input.
  for (const QString& a : args)
    if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) return fail(QStringLiteral("unknown option %1").arg(a));

  zyr::WriterOptions options;
  // A given level sets both the level and the key-frame level. Otherwise both keep WriterOptions'
  // defaults.
  if (levelValue > 0) options.level = options.keyLevel = levelValue;
  options.keyInterval = std::uint32_t(intervalValue);
  // Only "1.0" turns coding off. An empty value (the default) and "1.1" both leave it on.
  options.coded = format != QLatin1String("1.0");
  // Either --raw or --fps alone selects raw video. There, parseSize() or parseFrameRate() refuses
  // the empty one with its own message.
  if (!raw.isEmpty() || !fps.isEmpty()) return encodeRaw(args, raw, fps, output, options);
  // Only the raw path reads standard input, so a lone "-" among picture inputs is refused here.
  if (args.contains(QLatin1String("-"))) return fail(QStringLiteral("standard input takes raw video: give --raw WxH --fps N"));
  ImageInput input(args, delayMs);
  return encodeFrames(input, output, options);
}

int ZyrCommand::encodeRaw(const QStringList& args, const QString& size, const QString& fps, const QString& output,
                          const zyr::WriterOptions& options) {
  int width = 0, height = 0;
  double frameMs = 0;
  // The order of checks is size, then frame rate, then the number of inputs. The first failure
  // decides the message.
  if (!parseSize(size, width, height)) return fail(QStringLiteral("--raw needs WIDTHxHEIGHT, such as 640x360"));
  if (!parseFrameRate(fps, frameMs)) return fail(QStringLiteral("--fps needs a frame rate of up to 1000, such as 30 or 30000/1001"));
  if (args.size() != 1) return fail(QStringLiteral("--raw reads one input (- for standard input)"));
  const bool standardInput = args[0] == QLatin1String("-");
  const QString name = standardInput ? QStringLiteral("standard input") : args[0];
  // The file is opened in binary mode. If fopen fails, errno gives the reason shown.
  std::FILE* file = standardInput ? stdin : std::fopen(QFile::encodeName(args[0]).constData(), "rb");
  if (!file) return fail(QStringLiteral("%1: cannot open: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
  RawVideoInput input(file, width, height, frameMs);
  // The input's name prefixes errors that come from the frame source. Standard input is never
  // closed here.
  const int status = encodeFrames(input, output, options, name);
  if (!standardInput) std::fclose(file);
  return status;
}

int ZyrCommand::encodeFrames(FrameSource& input, const QString& output, const zyr::WriterOptions& options,
                             const QString& inputName) {
  // Only errors from the input get the name prefix. Writer and sink errors are reported as they
  // are.
  auto named = [&](const zyr::Status& status) {
    const QString text = QString::fromStdString(status.text());
    return inputName.isEmpty() ? text : inputName + ": " + text;
  };
  bool more = false;
  // The first advance() loads frame 0. A failing or empty input returns before the output file is
  // opened.
  zyr::Status status = input.advance(more);
  if (!status) return fail(named(status));
  if (!more) return fail(QStringLiteral("no frames to encode"));
  // The output is opened only once there is a frame to write, and replaces
  // the target only when every frame went in.
  const QSize size = input.picture().size();
  zyr::FileSink sink;
  status = sink.open(QFile::encodeName(output).toStdString());
  // The Writer is built even when open() failed. Every later step runs only while `status` holds,
  // so the first error is the one reported.
  zyr::Writer writer(sink, options);
  // The canvas size is taken from the first frame.
  if (status) status = writer.begin(std::uint32_t(size.width()), std::uint32_t(size.height()));
  while (status && more) {
    const QImage& picture = input.picture();
    status = writer.addFrame(picture.constBits(), std::size_t(picture.bytesPerLine()), std::uint32_t(input.durationMs()));
    // A source error returns at once, so the sink is never committed. A writer error ends the loop
    // and is reported below.
    if (status && !(status = input.advance(more))) return fail(named(status));
  }
  // commit() runs only after finish() succeeded, so an unfinished file never replaces the target.
  if (status) status = writer.finish();
  if (status) status = sink.commit();
  if (!status) return fail(QString::fromStdString(status.text()));
  // Prints, for example, "out.zyr: 640 x 360, 90 frames, 123456 bytes".
  m_out << output << ": " << size.width() << " x " << size.height() << ", " << writer.frameCount() << " frames, "
        << writer.bytesWritten() << " bytes\n";
  return 0;
}

// The kind of output is decided before the ZYR file is opened, so a bad extension fails without
// reading the input.
int ZyrCommand::exportFrames(const QStringList& given) {
  if (wantsHelp(given)) return usage(kExportHelp, 0);
  QStringList args = given;
  bool ok = true;
  QString output;
  takeOption(args, QStringLiteral("-o"), output, ok);
  if (!ok || output.isEmpty() || args.size() != 1) return usage(kExportHelp, 2);
  const bool toFolder = isFolderTarget(output);
  // The extension is compared in lower case, so "OUT.WEBP" is accepted.
  if (!toFolder && QFileInfo(output).suffix().toLower() != QLatin1String("webp"))
    return fail(QStringLiteral("output must end in .webp or be a folder (ending in /): %1").arg(output));
  std::shared_ptr<zyr::Reader> reader;
  zyr::Status status = openReader(args[0], reader);
  if (!status) return fail(args[0] + ": " + QString::fromStdString(status.text()));
  status = toFolder ? exportPngs(reader, output) : exportWebp(reader, output);
  if (!status) return fail(QString::fromStdString(status.text()));
  m_out << output << ": " << reader->frameCount() << " frames\n";
  return 0;
}

// Frames are decoded by seeking to each index in order and added with their stored durations. The
// output is opened only after every frame is encoded, because the WebP writer keeps the whole file
// in memory until finish(). A canvas over 16383 fails in begin() before any decoding.
zyr::Status ZyrCommand::exportWebp(const std::shared_ptr<zyr::Reader>& reader, const QString& output) {
  zyr::Decoder decoder(reader);
  WebpAnimationWriter writer;
  zyr::Status status = writer.begin(int(reader->width()), int(reader->height()));
  for (std::uint32_t i = 0; status && i < reader->frameCount(); ++i) {
    status = decoder.seek(i);
    if (status) status = writer.addFrame(decoder.pixels(), decoder.stride(), int(reader->frame(i).durationMs));
  }
  zyr::FileSink sink;
  if (status) status = sink.open(QFile::encodeName(output).toStdString());
  if (status) status = writer.finish(sink);
  if (status) status = sink.commit();
  return status;
}

// The frame count goes to PngFolderWriter for naming the files. Each QImage wraps the decoder's
// buffer without copying, so addFrame() must be done with it before the next seek. On any failure,
// discard() runs.
zyr::Status ZyrCommand::exportPngs(const std::shared_ptr<zyr::Reader>& reader, const QString& folder) {
  zyr::Decoder decoder(reader);
  PngFolderWriter writer(folder, reader->frameCount());
  zyr::Status status = writer.begin();
  for (std::uint32_t i = 0; status && i < reader->frameCount(); ++i) {
    status = decoder.seek(i);
    if (status)
      status = writer.addFrame(QImage(decoder.pixels(), int(reader->width()), int(reader->height()),
                                      qsizetype(decoder.stride()), QImage::Format_ARGB32));
  }
  if (!status) writer.discard();
  return status;
}

// The summary is printed before countEncodings() runs. An error from that call therefore comes
// after partial output, still with status 1.
int ZyrCommand::info(const QStringList& args) {
  if (wantsHelp(args)) return usage(kInfoHelp, 0);
  if (args.size() != 1) return usage(kInfoHelp, 2);
  std::shared_ptr<zyr::Reader> reader;
  zyr::Status status = openReader(args[0], reader);
  if (!status) return fail(args[0] + ": " + QString::fromStdString(status.text()));
  m_out << args[0] << "\n"
        << "  format: ZYR 1." << reader->minorVersion() << "\n"
        << "  size: " << reader->width() << " x " << reader->height() << "\n"
        << "  frames: " << reader->frameCount() << "\n"
        << "  key frames: " << reader->keyFrameCount() << "\n"
        << "  durations: " << describeDurations(*reader) << "\n"
        << "  total time: " << QString::number(double(reader->totalDurationMs()) / 1000.0, 'f', 3) << " s\n"
        << "  file size: " << reader->fileSize() << " bytes\n";
  std::map<std::string, std::uint32_t> encodings;
  status = zyr::countEncodings(*reader, encodings);
  if (!status) return fail(args[0] + ": " + QString::fromStdString(status.text()));
  m_out << "  encodings:\n";
  // std::map lists the encodings sorted by name. A count of 1 takes the singular "frame".
  for (const auto& [name, frames] : encodings)
    m_out << "    " << QString::fromStdString(name) << ": " << frames << (frames == 1 ? " frame\n" : " frames\n");
  return 0;
}

int ZyrCommand::extract(const QStringList& given) {
  if (wantsHelp(given)) return usage(kExtractHelp, 0);
  QStringList args = given;
  bool ok = true;
  QString output;
  takeOption(args, QStringLiteral("-o"), output, ok);
  if (!ok || output.isEmpty() || args.size() != 2) return usage(kExtractHelp, 2);
  bool numberOk = false;
  // toUInt refuses negative and non-numeric values, so "-1" or "two" fail with the message below.
  const uint frame = args[1].toUInt(&numberOk);
  if (!numberOk) return fail(QStringLiteral("frame number must be 0 or more: %1").arg(args[1]));
  // The format comes from the lowercased extension. "jpg" and "jpeg" both select the JPEG writer.
  const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
  if (format != "png" && format != "jpg" && format != "jpeg")
    return fail(QStringLiteral("output must end in .png, .jpg or .jpeg: %1").arg(output));

  std::shared_ptr<zyr::Reader> reader;
  zyr::Status status = openReader(args[0], reader);
  // The index is checked before seeking. For example, frame 10 of a 10-frame file fails with "no
  // frame 10 (the file has 10)".
  if (status && frame >= reader->frameCount())
    status = zyr::Status::fail("no frame " + std::to_string(frame) + " (the file has " +
                               std::to_string(reader->frameCount()) + ")");
  zyr::Decoder decoder(reader);
  if (status) status = decoder.seek(frame);
  if (!status) return fail(args[0] + ": " + QString::fromStdString(status.text()));

  // The view shares the decoder's buffer. It must be copied or converted before the decoder
  // changes.
  const QImage view(decoder.pixels(), int(reader->width()), int(reader->height()), qsizetype(decoder.stride()),
                    QImage::Format_ARGB32);
  // PNG keeps the alpha channel, through a deep copy. JPEG has no alpha channel, so the picture is
  // converted to RGB32 first.
  const QImage picture = format == "png" ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
  // QSaveFile writes to a temporary file and replaces the target only on commit(). A failed write
  // leaves any existing file as it was.
  QSaveFile file(output);
  QImageWriter writer(&file, format == "png" ? "png" : "jpeg");
  // A JPEG is written at quality 95.
  if (format != "png") writer.setQuality(95);
  if (!file.open(QIODevice::WriteOnly) || !writer.write(picture))
    return fail(QStringLiteral("cannot write %1: %2").arg(output, writer.errorString()));
  // commit() takes a short write while flushing (a full disk) for success:
  // the flush is checked first, so a cut-off picture never replaces a file.
  if (!file.flush() || !file.commit())
    return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
  return 0;
}

int ZyrCommand::sample(const QStringList& given) {
  if (wantsHelp(given)) return usage(kSampleHelp, 0);
  QStringList args = given;
  // --list works only as the sole argument.
  if (args == QStringList{QStringLiteral("--list")}) {
    for (const SampleMaker::Sample& s : SampleMaker::samples())
      m_out << QString::fromUtf8(s.name) << "  " << s.description << "\n";
    return 0;
  }
  bool ok = true;
  QString value;
  // --all is tried first and succeeds only when nothing else is left after its value is removed.
  if (takeOption(args, QStringLiteral("--all"), value, ok) && ok && args.isEmpty()) {
    zyr::Status status = SampleMaker::makeAll(value);
    if (!status) return fail(QString::fromStdString(status.text()));
    m_out << "wrote " << SampleMaker::samples().size() << " samples into " << value << "\n";
    return 0;
  }
  // --all without a value is a usage error.
  if (!ok) return usage(kSampleHelp, 2);
  // A single sample name and -o are required. The name is looked up with SampleMaker::find().
  if (!takeOption(args, QStringLiteral("-o"), value, ok) || !ok || args.size() != 1) return usage(kSampleHelp, 2);
  const SampleMaker::Sample* s = SampleMaker::find(args[0]);
  if (!s) return fail(QStringLiteral("no sample named %1 (see zyr sample --list)").arg(args[0]));
  zyr::Status status = SampleMaker::make(*s, value);
  if (!status) return fail(QString::fromStdString(status.text()));
  return 0;
}
