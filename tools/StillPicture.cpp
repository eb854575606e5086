/*
 * Reads and decodes the picture on the first advance() and reports no frame on later calls. The
 * header's size is checked before pixels are decoded, and the result is converted to ARGB32.
 */
#include "tools/StillPicture.h"

#include <QImageReader>

#include "tools/Canvas.h"

zyr::Status StillPicture::advance(bool& more) {
  // Only the first call sets `more` to true, so a caller sees exactly one frame.
  more = !m_read;
  if (m_read) return zyr::Status::ok();
  m_read = true;
  QImageReader reader(m_device);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid()) return zyr::Status::fail("cannot read picture (" + reader.errorString().toStdString() + ")");
  zyr::Status status = Canvas::checkSize(size.width(), size.height());
  if (!status) return status;
  m_picture = reader.read();
  if (m_picture.isNull()) return zyr::Status::fail("cannot read picture (" + reader.errorString().toStdString() + ")");
  m_picture = m_picture.convertToFormat(QImage::Format_ARGB32);
  return m_picture.isNull() ? zyr::Status::fail("out of memory") : zyr::Status::ok();
}
