/*
 * Tests the JPEG save dialog and its quality panel through real Qt widgets. DialogDriver queues
 * the test's actions to run once the modal dialog is showing, so a blocking exec() or
 * CQtUserDialogs::jpegFileName call can be driven from inside its own event loop, and its watchdog
 * closes the dialog if the actions leave it open. panelOf, pressOnSlider and accept reach into the
 * dialog's panel members directly, and jpegRequest builds the request the dialog tests share,
 * naming frame.jpg in a temporary folder. The cases cover label formatting and slider clamping,
 * which quality comes back after accept or cancel, key forwarding, layout on repeated runs and
 * refusal of a missing folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/CQtUserDialogs.h"
#include "export/CJpegFileDlg.h"
#include "export/CJpegQualityPanel.h"

namespace {

// Name filter for every dialog here, passed through QString::fromUtf8 both in the request and to
// the directly built dialogs.
const char kFilter[] = "JPEGファイル (*.jpg)";

// Acts on the JPEG dialog once it is open. A dialog still open after 10 s is
// rejected, so a failing test ends instead of waiting for a person.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(CJpegFileDlg&)> act) {
    // The zero-delay timer fires only once an event loop runs, which is inside the exec() the test
    // calls next; act is captured by value because the constructor's parameter is gone by then.
    QTimer::singleShot(0, [act] {
      CJpegFileDlg* dialog = nullptr;
      // qWaitFor processes events while it polls, so the dialog can finish showing; if no visible
      // CJpegFileDlg appears within 5 s, act is skipped and only the watchdog ends the dialog.
      const bool open = QTest::qWaitFor([&] {
        dialog = qobject_cast<CJpegFileDlg*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
      }, 5000);
      if (open) act(*dialog);
    });
    m_watchdog.setSingleShot(true);
    // The timer is a member, so it dies with the driver and cannot fire after the test's scope; it
    // rejects whatever modal dialog is on top, which may be a message box rather than the JPEG
    // dialog.
    QObject::connect(&m_watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the dialog was left open";
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    m_watchdog.start(10000);
  }

 private:
  QTimer m_watchdog;
};

CJpegQualityPanel& panelOf(CJpegFileDlg& dialog) {
  // EXPECT_TRUE lets the test go on, and the reference is taken in any case.
  EXPECT_TRUE(dialog.m_pQualityPanel);
  return *dialog.m_pQualityPanel;
}

// OK as the file dialog's own button gives it (its accept() checks the name first).
void accept(QDialog& dialog) { dialog.accept(); }

// Focus goes to the slider first so the key reaches it as a user's keypress would.
void pressOnSlider(CJpegFileDlg& dialog, Qt::Key key) {
  QSlider* slider = panelOf(dialog).m_sliderQuality;
  slider->setFocus();
  QTest::keyClick(slider, key);
}

FileDialogRequest jpegRequest(const QTemporaryDir& dir) {
  FileDialogRequest request;
  request.filter = QString::fromUtf8(kFilter);
  request.defaultSuffix = QStringLiteral("jpg");
  // A file in an existing temporary folder, so the tests that accept unchanged expect this same
  // path back.
  request.initialPath = dir.filePath(QStringLiteral("frame.jpg"));
  return request;
}

}  // namespace

// The number is right-aligned in three columns, so 5 gets an extra space and -3 fits exactly; the
// slider is clamped to 0..100 (150 shows 100, -3 shows 0) while m_nQuality keeps the value as
// given.
TEST(JpegQualityPanel, ShowsTheQualityRightAlignedAndKeepsItUnchanged) {
  struct Case {
    int quality;
    const char* label;
    int slider;
  };
  const Case cases[] = {
      {50, "JPEG 画質 ： 50", 50},
      {5, "JPEG 画質 ：  5", 5},
      {100, "JPEG 画質 ：100", 100},
      {150, "JPEG 画質 ：150", 100},
      {-3, "JPEG 画質 ： -3", 0},
  };
  // One panel serves every case, so each SetQuality must overwrite what the previous case left.
  CJpegQualityPanel panel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    panel.SetQuality(c.quality);
    EXPECT_EQ(panel.m_labelQuality->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(panel.m_sliderQuality->value(), c.slider);
    EXPECT_EQ(panel.m_nQuality, c.quality);
  }
}

// The caller's 150 lies beyond the slider's range. Accepting untouched returns 150; Left from the
// slider clamped at 100 gives 99; Home gives the minimum 0. In every case the label on opening
// shows 150, not the clamped slider.
TEST(JpegFileDlg, ReturnsAnUntouchedOutOfRangeQualityAndTheSlidersValueOnceMoved) {
  QTemporaryDir dir;
  struct Case {
    std::function<void(CJpegFileDlg&)> act;
    int quality;
  };
  const Case cases[] = {
      {[](CJpegFileDlg& d) { accept(d); }, 150},
      {[](CJpegFileDlg& d) {
         pressOnSlider(d, Qt::Key_Left);
         accept(d);
       },
       99},
      {[](CJpegFileDlg& d) {
         pressOnSlider(d, Qt::Key_Home);
         accept(d);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    // A fresh CQtUserDialogs and starting quality per case, so no case sees the last one's answer.
    CQtUserDialogs dialogs;
    int quality = 150;
    QString shownLabel;
    // Declared before the blocking call, so its action is queued before jpegFileName's event loop
    // starts.
    DialogDriver driver([&](CJpegFileDlg& d) {
      shownLabel = panelOf(d).m_labelQuality->text();
      c.act(d);
    });
    // quality is passed by reference and receives the dialog's value only on accept.
    EXPECT_EQ(dialogs.jpegFileName(nullptr, jpegRequest(dir), quality),
              dir.filePath(QStringLiteral("frame.jpg")));
    EXPECT_EQ(shownLabel, QString::fromUtf8("JPEG 画質 ：150"));
    EXPECT_EQ(quality, c.quality);
  }
}

// PageUp moves the slider from 50 to 60; the dialog's own m_nQuality takes it, yet after a reject
// the caller's variable stays 50.
TEST(JpegFileDlg, CancelAfterMovingTheSliderKeepsTheCallersQuality) {
  QTemporaryDir dir;
  CQtUserDialogs dialogs;
  int quality = 50;
  int dialogQuality = -1;
  DialogDriver driver([&](CJpegFileDlg& d) {
    pressOnSlider(d, Qt::Key_PageUp);
    // Connected before reject() so the handler runs as the dialog closes and reads its value at
    // that moment.
    QObject::connect(&d, &QDialog::finished, [&] { dialogQuality = d.m_nQuality; });
    d.reject();
  });
  EXPECT_EQ(dialogs.jpegFileName(nullptr, jpegRequest(dir), quality), QString());
  EXPECT_EQ(dialogQuality, 60);  // the dialog took the moved value all the same
  EXPECT_EQ(quality, 50);
}

// Return and Escape pressed on the slider must close the dialog with the matching result, while
// m_nQuality keeps the 40 set before exec().
TEST(JpegFileDlg, EnterAndEscapeInThePanelReachTheDialog) {
  QTemporaryDir dir;
  const std::pair<Qt::Key, int> cases[] = {{Qt::Key_Return, QDialog::Accepted},
                                           {Qt::Key_Escape, QDialog::Rejected}};
  for (const auto& [key, result] : cases) {
    SCOPED_TRACE(key);
    CJpegFileDlg dialog(false, QStringLiteral("jpg"), dir.filePath(QStringLiteral("frame.jpg")),
                        QString::fromUtf8(kFilter));
    dialog.m_nQuality = 40;
    DialogDriver driver([&](CJpegFileDlg& d) { pressOnSlider(d, key); });
    EXPECT_EQ(dialog.exec(), result);
    EXPECT_EQ(dialog.m_nQuality, 40);
  }
}

// The same dialog is shown twice; each run must find exactly one panel, a direct child of the
// dialog, below the file-type row, left-aligned with its label, inside the dialog, with a slider
// at least 100 px wide following the combo in Tab order.
TEST(JpegFileDlg, PanelSitsBelowTheFileTypeRowOnEveryRunAndGoesWithIt) {
  QTemporaryDir dir;
  CJpegFileDlg dialog(false, QStringLiteral("jpg"), dir.filePath(QStringLiteral("frame.jpg")),
                      QString::fromUtf8(kFilter));
  QList<int> heights;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    int panels = 0;
    DialogDriver driver([&](CJpegFileDlg& d) {
      // A failed ASSERT returns only from this lambda; the dialog is then left to the watchdog.
      ASSERT_TRUE(QTest::qWaitFor([&] { return panelOf(d).isVisible(); }, 2000));
      panels = int(d.findChildren<CJpegQualityPanel*>().size());
      // Object names Qt gives the widgets of its own widget-based file dialog.
      const auto* typeLabel = d.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
      const auto* typeCombo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      const QRect panel = panelOf(d).geometry();
      EXPECT_EQ(panelOf(d).parentWidget(), &d);
      EXPECT_GE(panel.top(), typeCombo->geometry().bottom());
      EXPECT_GE(panel.top(), typeLabel->geometry().bottom());
      EXPECT_EQ(panel.left(), typeLabel->geometry().left());
      EXPECT_GE(panel.right(), typeCombo->geometry().left());
      EXPECT_TRUE(d.rect().contains(panel));
      EXPECT_GE(panelOf(d).m_sliderQuality->width(), 100);
      EXPECT_EQ(typeCombo->nextInFocusChain(), panelOf(d).m_sliderQuality);  // Tab order = row order
      // Heights are compared after the loop; equal heights show the second run laid out like the
      // first.
      heights.append(d.height());
      d.reject();
    });
    dialog.exec();
    EXPECT_EQ(panels, 1);
  }
  // The panel goes through deferred deletion once the dialog closes, so flushing those events is
  // needed before findChildren can see it gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.findChildren<CJpegQualityPanel*>().isEmpty());
  ASSERT_EQ(heights.size(), 2);
  EXPECT_EQ(heights[0], heights[1]);
}

// A file in a folder that does not exist is refused with Qt's message and the
// dialog stays open; the caller gets a path only once its folder is there.
TEST(JpegFileDlg, AFolderThatDoesNotExistIsRefused) {
  QTemporaryDir dir;
  CQtUserDialogs dialogs;
  FileDialogRequest request = jpegRequest(dir);
  // With pathMustExist the dialog's accept() checks the folder and shows Qt's message box.
  request.pathMustExist = true;
  const QString missing = dir.filePath(QStringLiteral("missing/frame.jpg"));
  const QString existing = dir.filePath(QStringLiteral("frame.jpg"));
  QString message;
  bool stayedOpen = false;
  DialogDriver driver([&](CJpegFileDlg& d) {
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(missing);
    // The message box blocks inside accept(), so the code that dismisses it is queued beforehand
    // and runs in the box's own event loop.
    QTimer::singleShot(0, [&] {
      QMessageBox* box = nullptr;
      if (QTest::qWaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 5000)) {
        message = box->text();
        box->accept();
      }
    });
    accept(d);
    // Read after the box is dismissed and accept() has returned.
    stayedOpen = d.isVisible();
    name->setText(existing);
    accept(d);
  });
  int quality = 50;
  EXPECT_EQ(dialogs.jpegFileName(nullptr, request, quality), existing);
  EXPECT_TRUE(stayedOpen);
  // Only the missing folder's path is checked, not the rest of Qt's wording.
  EXPECT_TRUE(message.contains(dir.filePath(QStringLiteral("missing")))) << message.toStdString();
}
