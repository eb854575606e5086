/*
 * Runs the built zyr program as a child process and reads ZYR files back into pictures, for the
 * tool tests to compare. `ToolRun::of` feeds the given bytes to the program's standard input,
 * waits for it to exit and keeps its exit status and both output streams. `ZyrFrames::read` opens
 * a file through the format library's FileSource, Reader and Decoder, seeking to each frame in
 * turn. Either one gives an empty or default result when a step fails, so a test sees status -1 or
 * no pictures rather than partial data.
 */
#include "ToolRun.h"

#include <QFile>
#include <QProcess>
#include <memory>

#include "zyr/format/Decoder.h"
#include "zyr/format/FileSource.h"
#include "zyr/format/Reader.h"

ToolRun ToolRun::of(const QStringList& args, const QByteArray& input) {
  QProcess process;
  process.start(QStringLiteral(PELMORA_BINARY_DIR "/tools/zyr"), args);
  ToolRun run;
  // A program that does not start within 60 s leaves status -1 and empty output, which no test
  // expects.
  if (!process.waitForStarted(60000)) return run;
  // Written in pieces while reading, so a tool that stops early (an error)
  // cannot leave the test blocked on a full pipe.
  for (qsizetype at = 0; at < input.size() && process.state() == QProcess::Running; at += 1 << 16) {
    // Input goes out in pieces of 64 KiB, and each piece waits until it has been written or the
    // program has ended.
    process.write(input.mid(at, 1 << 16));
    while (process.bytesToWrite() > 0 && process.state() == QProcess::Running) process.waitForBytesWritten(1000);
  }
  // Closing the channel gives the program end of input, which it needs before it can finish
  // reading raw video from "-".
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) return run;
  // A crash or kill gives -1, so it can never pass for the statuses 0, 1 or 2 that tests expect.
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

ZyrFrames ZyrFrames::read(const QString& path) {
  ZyrFrames frames;
  std::unique_ptr<zyr::FileSource> file;
  if (!zyr::FileSource::open(QFile::encodeName(path).toStdString(), file)) return frames;
  auto reader = std::make_shared<zyr::Reader>();
  if (!reader->open(std::move(file))) return frames;
  zyr::Decoder decoder(reader);
  for (std::uint32_t i = 0; i < reader->frameCount(); ++i) {
    // A failed seek throws away the frames read so far, so a file that decodes only in part reads
    // as empty.
    if (!decoder.seek(i)) return {};
    // copy() gives each picture its own pixels instead of pointing into the local decoder's
    // buffer.
    frames.pictures.push_back(QImage(decoder.pixels(), int(reader->width()), int(reader->height()),
                                     qsizetype(decoder.stride()), QImage::Format_ARGB32)
                                  .copy());
    frames.durations.push_back(int(reader->frame(i).durationMs));
  }
  return frames;
}
