/*
 * Declares the object that runs one `zyr` invocation. It holds references to two text streams the
 * caller owns, which must outlive it. Each command handler returns an exit status. The two export
 * helpers return a zyr::Status, which exportFrames() turns into a message.
 */
#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>

#include "zyr/format/Reader.h"
#include "zyr/format/Writer.h"

// A forward declaration is enough, because encodeFrames() takes the source only by reference.
class FrameSource;

// The `zyr` command line: encode, export, info, extract and sample. Output goes to
// `out`, errors to `err`; run() gives the process's exit status.
class ZyrCommand {
 public:
  ZyrCommand(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}
  int run(const QStringList& args);

 private:
  int encode(const QStringList& args);
  int encodeRaw(const QStringList& args, const QString& size, const QString& fps, const QString& output,
                const zyr::WriterOptions& options);
  int encodeFrames(FrameSource& input, const QString& output, const zyr::WriterOptions& options,
                   const QString& inputName = {});
  int exportFrames(const QStringList& args);
  zyr::Status exportWebp(const std::shared_ptr<zyr::Reader>& reader, const QString& output);
  zyr::Status exportPngs(const std::shared_ptr<zyr::Reader>& reader, const QString& folder);
  int info(const QStringList& args);
  int extract(const QStringList& args);
  int sample(const QStringList& args);
  int usage(const char* text, int status);
  int fail(const QString& message);
  bool takeOption(QStringList& args, const QString& name, QString& value, bool& ok);

  QTextStream& m_out;
  QTextStream& m_err;
};
