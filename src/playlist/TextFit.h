#pragma once

#include <QFontMetrics>
#include <QString>

// The text itself when it fits `width` with `margin` to spare, otherwise its
// longest prefix of whole characters that fits together with "..." (at least
// one character), followed by "...".
QString ShortenToFit(const QFontMetrics& metrics, const QString& text, int width, int margin);
