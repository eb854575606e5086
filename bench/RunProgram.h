#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

// Runs a program to its end (at most ten minutes); true when it exited
// normally with status 0. Its standard output goes to `output` if given;
// its error output passes through. A failure is named on stderr.
inline bool runProgram(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, args);
  const bool ok =
      process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
  if (!ok) std::fprintf(stderr, "failed: %s %s\n", qPrintable(program), qPrintable(args.join(' ')));
  return ok;
}
