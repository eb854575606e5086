#include "playlist/TextFit.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

// Offsets at which the first 1, 2, ... characters of the text end.
QList<qsizetype> characterEnds(const QString& text) {
  QList<qsizetype> ends;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() > 0) ends.append(finder.position());
  return ends;
}

}  // namespace

QString ShortenToFit(const QFontMetrics& metrics, const QString& text, int width, int margin) {
  if (text.isEmpty()) return text;
  if (metrics.horizontalAdvance(text) + margin <= width) return text;
  static const QString kDots = QStringLiteral("...");
  const int dotsWidth = metrics.horizontalAdvance(kDots);
  const QList<qsizetype> ends = characterEnds(text);
  auto fits = [&](qsizetype characters) {
    return metrics.horizontalAdvance(text.left(ends[characters - 1])) + dotsWidth + margin <= width;
  };
  // The widest prefix that fits, found by halving: a longer prefix is never
  // narrower, so this is the first fit counting down from the whole text.
  qsizetype low = 1;
  qsizetype high = ends.size() - 1;
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const qsizetype kept = ends.size() > 1 ? ends[low - 1] : text.size();
  return text.left(kept) + kDots;
}
