#pragma once

#include <QFile>
#include <QSize>
#include <QStringList>
#include <memory>

#include "tools/FrameSource.h"

// The frames of the pictures `zyr encode` is given, one file after another:
// animated GIF, APNG and WebP files frame by frame, still PNG, JPEG and WebP
// pictures as one frame of `stillDelayMs` each. A file's kind is told by its
// first bytes, not its name. Files are mapped, not read into memory, and
// only the current frame is composed, so memory stays at a canvas or two
// whatever the length of the input. All pictures must have one size.
class ImageInput : public FrameSource {
 public:
  ImageInput(QStringList paths, int stillDelayMs);
  ~ImageInput() override;

  // Errors name the file they come from.
  zyr::Status advance(bool& more) override;
  const QImage& picture() const override { return m_source->picture(); }
  int durationMs() const override { return m_source->durationMs(); }

 private:
  zyr::Status openNext();
  zyr::Status openSource(const std::uint8_t* data, std::size_t size);
  zyr::Status checkSize();
  zyr::Status named(const zyr::Status& status) const;

  QStringList m_paths;
  int m_stillDelayMs;
  qsizetype m_next = 0;
  QFile m_file;
  std::unique_ptr<FrameSource> m_source;
  bool m_firstOfFile = false;
  QSize m_size;
};
