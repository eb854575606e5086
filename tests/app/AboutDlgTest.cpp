/*
 * Tests the About box: its title, its version label, and that activating its link opens the user
 * guide while the box stays shown. UrlCatcher is registered as the handler for the file scheme, so
 * the opening is recorded instead of launched.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "app/CAboutDlg.h"

namespace {

// Stands in for the desktop's handler of file addresses.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

TEST(AboutDlg, ShowsTheTemplateTexts) {
  CAboutDlg about;
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Pelmoraのﾊﾞｰｼﾞｮﾝ情報"));
  QStringList texts;
  for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Pelmora Version 0.8")));
}

TEST(AboutDlg, LinkOpensTheGuideAndTheBoxStaysOpen) {
  UrlCatcher catcher;
  // The handler's slot is named by a string, so open must stay a public slot. The handler is unset
  // before the asserts run, so a failing assert cannot leave it registered for later tests.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  CAboutDlg about;
  about.show();
  emit about.linkLabel()->linkActivated(QStringLiteral("guide"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_TRUE(catcher.opened.first().toString().endsWith(QStringLiteral("docs/user-guide.md")));
  EXPECT_TRUE(QFileInfo::exists(catcher.opened.first().toLocalFile()));
  EXPECT_TRUE(about.isVisible());
}

#include "AboutDlgTest.moc"
