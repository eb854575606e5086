/*
 * Keeps a folder of GIFs in step with the script that makes them. prepare accepts the folder when
 * it holds at least one GIF and a script copy identical to the script's current text. Otherwise it
 * runs the script with bash into a sibling folder, stores the copy there and then replaces the old
 * folder.
 */
#include "GifCorpus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

// The script's copy kept beside the GIFs it made.
constexpr auto kScriptCopy = "made-by.sh";

// A missing or unreadable file gives an empty array, which isCurrent treats as not current.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

GifCorpus::GifCorpus(QString script, QString folder) : m_script(std::move(script)), m_folder(std::move(folder)) {}

bool GifCorpus::prepare() { return isCurrent() || remake(); }

QStringList GifCorpus::gifs() const {
  const QDir dir(m_folder);
  QStringList paths;
  for (const QString& name : dir.entryList({QStringLiteral("*.gif")}, QDir::Files, QDir::Name))
    paths << dir.filePath(name);
  return paths;
}

bool GifCorpus::isCurrent() const {
  const QByteArray script = contents(m_script);
  return !script.isEmpty() && script == contents(QDir(m_folder).filePath(kScriptCopy)) && !gifs().isEmpty();
}

// Made beside the folder and moved into place whole, so an interrupted run
// never leaves a corpus that looks current.
bool GifCorpus::remake() {
  std::printf("making the GIF corpus in %s (a few minutes)\n", qPrintable(m_folder));
  std::fflush(stdout);
  const QString fresh = m_folder + QStringLiteral(".new");
  // Clears what an earlier interrupted run left before the script writes there.
  QDir(fresh).removeRecursively();
  QProcess make;
  make.setProcessChannelMode(QProcess::ForwardedChannels);
  make.start(QStringLiteral("bash"), {m_script, fresh});
  if (!make.waitForFinished(-1) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
    std::fprintf(stderr, "%s failed\n", qPrintable(m_script));
    return false;
  }
  if (!QFile::copy(m_script, QDir(fresh).filePath(kScriptCopy))) return false;
  QDir(m_folder).removeRecursively();
  return QDir().rename(fresh, m_folder);
}
