#include "tools/ImageInput.h"

#include <QImageReader>

bool ImageInput::append(const QString& path, QString& error) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  const std::size_t before = m_frames.size();
  while (true) {
    QImage image = reader.read();
    if (image.isNull()) break;
    const int delay = reader.supportsAnimation() ? reader.nextImageDelay() : 0;
    m_frames.push_back({image.convertToFormat(QImage::Format_ARGB32), delay > 0 ? delay : m_stillDelayMs});
    if (!reader.supportsAnimation() || !reader.canRead()) break;
  }
  if (m_frames.size() == before) {
    error = QStringLiteral("%1: cannot read picture (%2)").arg(path, reader.errorString());
    return false;
  }
  const QSize size = m_frames.front().image.size();
  for (std::size_t i = before; i < m_frames.size(); ++i) {
    if (m_frames[i].image.size() != size) {
      error = QStringLiteral("%1: size %2 x %3 differs from %4 x %5")
                  .arg(path)
                  .arg(m_frames[i].image.width())
                  .arg(m_frames[i].image.height())
                  .arg(size.width())
                  .arg(size.height());
      m_frames.resize(before);
      return false;
    }
  }
  return true;
}
