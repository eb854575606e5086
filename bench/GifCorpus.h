#pragma once

#include <QString>
#include <QStringList>

// The animated GIFs of bench/make-gif-corpus.sh, made once into a folder of
// the build and made again only when the script changes: making them takes
// minutes, and the same files make figures comparable from run to run.
class GifCorpus {
 public:
  GifCorpus(QString script, QString folder);

  // Makes the corpus unless the folder holds one made by this script.
  bool prepare();
  // The GIFs, sorted by name.
  QStringList gifs() const;
  const QString& folder() const { return m_folder; }

 private:
  bool isCurrent() const;
  bool remake();

  QString m_script;
  QString m_folder;
};
