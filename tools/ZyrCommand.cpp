#include "tools/ZyrCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <map>

#include "tools/ImageInput.h"
#include "tools/SampleMaker.h"
#include "zyr/format/Decoder.h"
#include "zyr/format/EncodingCensus.h"
#include "zyr/format/FileSink.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/Writer.h"

namespace {

const char* const kMainHelp =
    "usage: zyr COMMAND [ARGS]\n"
    "  encode INPUT... -o OUT.zyr [--delay MS]   animated GIF or PNG/JPEG pictures to ZYR\n"
    "  info FILE                                 size, frames, durations, total time\n"
    "  extract FILE N -o OUT.png|OUT.jpg         frame N (from 0) as a picture\n"
    "  sample --list | NAME -o OUT.zyr | --all DIR   demo animations\n"
    "`zyr COMMAND --help` tells more.\n";

const char* const kEncodeHelp =
    "usage: zyr encode INPUT... -o OUT.zyr [--delay MS] [--level N] [--key-interval N]\n"
    "Makes a ZYR file of the frames of an animated GIF, or of PNG/JPEG pictures\n"
    "in the order given. All pictures must have the same size.\n"
    "  --delay MS         time each single picture is shown (default 100); GIF frames\n"
    "                     keep their own delays, and a GIF delay of 0 takes MS\n"
    "  --level N          zstd compression level 1..19 for every frame (by default\n"
    "                     15 for whole pictures, 7 for changed rectangles)\n"
    "  --key-interval N   store a whole frame at least every N frames (default 120)\n";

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

bool wantsHelp(const QStringList& args) {
  return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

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

zyr::Status openReader(const QString& path, std::shared_ptr<zyr::Reader>& reader) {
  std::unique_ptr<zyr::FileSource> file;
  zyr::Status status = zyr::FileSource::open(QFile::encodeName(path).toStdString(), file);
  if (!status) return status;
  reader = std::make_shared<zyr::Reader>();
  return reader->open(std::move(file));
}

}  // namespace

int ZyrCommand::usage(const char* text, int status) {
  (status == 0 ? m_out : m_err) << text;
  return status;
}

int ZyrCommand::fail(const QString& message) {
  m_err << "zyr: " << message << "\n";
  return 1;
}

// Removes "--name VALUE" from args. ok turns false when the value is missing.
bool ZyrCommand::takeOption(QStringList& args, const QString& name, QString& value, bool& ok) {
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

int ZyrCommand::run(const QStringList& args) {
  if (args.isEmpty()) return usage(kMainHelp, 2);
  const QString command = args.front();
  const QStringList rest = args.mid(1);
  if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
    return usage(kMainHelp, 0);
  if (command == QLatin1String("encode")) return encode(rest);
  if (command == QLatin1String("info")) return info(rest);
  if (command == QLatin1String("extract")) return extract(rest);
  if (command == QLatin1String("sample")) return sample(rest);
  m_err << "zyr: unknown command " << command << "\n";
  return usage(kMainHelp, 2);
}

int ZyrCommand::encode(const QStringList& given) {
  if (wantsHelp(given)) return usage(kEncodeHelp, 0);
  QStringList args = given;
  bool ok = true;
  QString output, delay = QStringLiteral("100"), level, interval = QStringLiteral("120");
  takeOption(args, QStringLiteral("-o"), output, ok);
  takeOption(args, QStringLiteral("--delay"), delay, ok);
  takeOption(args, QStringLiteral("--level"), level, ok);
  takeOption(args, QStringLiteral("--key-interval"), interval, ok);
  bool delayOk = false, levelOk = false, intervalOk = false;
  const int delayMs = delay.toInt(&delayOk);
  const int levelValue = level.isEmpty() ? 0 : level.toInt(&levelOk);
  if (level.isEmpty()) levelOk = true;
  const int intervalValue = interval.toInt(&intervalOk);
  if (!ok || output.isEmpty() || args.isEmpty()) return usage(kEncodeHelp, 2);
  if (!delayOk || delayMs < 1 || delayMs > 3600000) return fail(QStringLiteral("--delay must be 1..3600000"));
  if (!levelOk || (!level.isEmpty() && (levelValue < 1 || levelValue > 19)))
    return fail(QStringLiteral("--level must be 1..19"));
  if (!intervalOk || intervalValue < 1) return fail(QStringLiteral("--key-interval must be at least 1"));
  for (const QString& a : args)
    if (a.startsWith(QLatin1Char('-'))) return fail(QStringLiteral("unknown option %1").arg(a));

  ImageInput input(delayMs);
  QString error;
  for (const QString& path : args)
    if (!input.append(path, error)) return fail(error);
  const std::vector<InputFrame>& frames = input.frames();
  if (frames.empty() || frames.front().image.size() != frames.back().image.size())
    return fail(QStringLiteral("pictures of different sizes"));

  zyr::WriterOptions options;
  if (levelValue > 0) options.level = options.keyLevel = levelValue;
  options.keyInterval = std::uint32_t(intervalValue);
  zyr::FileSink sink;
  zyr::Status status = sink.open(QFile::encodeName(output).toStdString());
  zyr::Writer writer(sink, options);
  const QImage& first = frames.front().image;
  if (status) status = writer.begin(std::uint32_t(first.width()), std::uint32_t(first.height()));
  for (const InputFrame& f : frames) {
    if (!status) break;
    if (f.image.size() != first.size()) status = zyr::Status::fail("pictures of different sizes");
    else status = writer.addFrame(f.image.constBits(), std::size_t(f.image.bytesPerLine()), std::uint32_t(f.durationMs));
  }
  if (status) status = writer.finish();
  if (status) status = sink.commit();
  if (!status) return fail(QString::fromStdString(status.text()));
  m_out << output << ": " << first.width() << " x " << first.height() << ", " << frames.size() << " frames, "
        << writer.bytesWritten() << " bytes\n";
  return 0;
}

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
  const uint frame = args[1].toUInt(&numberOk);
  if (!numberOk) return fail(QStringLiteral("frame number must be 0 or more: %1").arg(args[1]));
  const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
  if (format != "png" && format != "jpg" && format != "jpeg")
    return fail(QStringLiteral("output must end in .png, .jpg or .jpeg: %1").arg(output));

  std::shared_ptr<zyr::Reader> reader;
  zyr::Status status = openReader(args[0], reader);
  if (status && frame >= reader->frameCount())
    status = zyr::Status::fail("no frame " + std::to_string(frame) + " (the file has " +
                               std::to_string(reader->frameCount()) + ")");
  zyr::Decoder decoder(reader);
  if (status) status = decoder.seek(frame);
  if (!status) return fail(args[0] + ": " + QString::fromStdString(status.text()));

  const QImage view(decoder.pixels(), int(reader->width()), int(reader->height()), qsizetype(decoder.stride()),
                    QImage::Format_ARGB32);
  const QImage picture = format == "png" ? view.copy() : view.convertToFormat(QImage::Format_RGB32);
  QSaveFile file(output);
  QImageWriter writer(&file, format == "png" ? "png" : "jpeg");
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
  if (args == QStringList{QStringLiteral("--list")}) {
    for (const SampleMaker::Sample& s : SampleMaker::samples())
      m_out << QString::fromUtf8(s.name) << "  " << s.description << "\n";
    return 0;
  }
  bool ok = true;
  QString value;
  if (takeOption(args, QStringLiteral("--all"), value, ok) && ok && args.isEmpty()) {
    zyr::Status status = SampleMaker::makeAll(value);
    if (!status) return fail(QString::fromStdString(status.text()));
    m_out << "wrote " << SampleMaker::samples().size() << " samples into " << value << "\n";
    return 0;
  }
  if (!ok) return usage(kSampleHelp, 2);
  if (!takeOption(args, QStringLiteral("-o"), value, ok) || !ok || args.size() != 1) return usage(kSampleHelp, 2);
  const SampleMaker::Sample* s = SampleMaker::find(args[0]);
  if (!s) return fail(QStringLiteral("no sample named %1 (see zyr sample --list)").arg(args[0]));
  zyr::Status status = SampleMaker::make(*s, value);
  if (!status) return fail(QString::fromStdString(status.text()));
  return 0;
}
