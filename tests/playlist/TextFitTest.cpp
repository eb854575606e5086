/*
 * Tests ShortenToFit, which returns the text unchanged when its width plus the margin fits, and
 * otherwise the longest prefix of whole characters that fits with "..." and the margin, never less
 * than one character.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "playlist/TextFit.h"

namespace {

int widthOf(const QFontMetrics& metrics, const QString& text) {
  return metrics.horizontalAdvance(text);
}

}  // namespace

TEST(ShortenToFit, KeepsTheLongestWholeCharacterPrefixThatFitsWithTheDots) {
  const QFontMetrics metrics(QApplication::font());
  const QString text = QString::fromUtf8("長いフォルダの名前/abc/def");
  const int dots = widthOf(metrics, QStringLiteral("..."));

  // Text width plus the margin fits exactly, so no dots are added; one pixel less, in the loop
  // below, forces them.
  EXPECT_EQ(ShortenToFit(metrics, text, widthOf(metrics, text) + 12, 12), text);
  EXPECT_EQ(ShortenToFit(metrics, QString(), 0, 12), QString());

  for (int width : {widthOf(metrics, text) + 11, 150, 90, dots + 30}) {
    const QString shown = ShortenToFit(metrics, text, width, 12);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << width;
    const QString kept = shown.chopped(3);
    ASSERT_TRUE(text.startsWith(kept)) << width;
    EXPECT_LE(widthOf(metrics, kept) + dots + 12, width) << width;
    // One more unit would no longer fit, so the prefix is the longest possible.
    EXPECT_GT(widthOf(metrics, text.left(kept.size() + 1)) + dots + 12, width) << width;
  }
}

TEST(ShortenToFit, NeverKeepsLessThanOneWholeCharacter) {
  const QFontMetrics metrics(QApplication::font());
  const QString smiles = QString::fromUtf8("😀😀😀");            // characters of two UTF-16 units
  const QString accented = QString::fromUtf8("e\u0301tude");  // e + combining accent
  // Width 1 fits nothing, yet one whole character stays before the dots.
  EXPECT_EQ(ShortenToFit(metrics, QStringLiteral("abcdef"), 1, 4), QStringLiteral("a..."));
  EXPECT_EQ(ShortenToFit(metrics, QStringLiteral("W"), 1, 4), QStringLiteral("W..."));
  EXPECT_EQ(ShortenToFit(metrics, smiles, 1, 4), QString::fromUtf8("😀..."));
  // A surrogate pair and a letter with its combining accent each count as one character.
  EXPECT_EQ(ShortenToFit(metrics, accented, 1, 4), QString::fromUtf8("e\u0301..."));
}
