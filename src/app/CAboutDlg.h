#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;

// The About box: version, a short description and a link to the user guide.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  // The address the link opens (set when the program is built).
  static QUrl guideUrl();

  QLabel* linkLabel() const { return m_link; }

  // Opens the address with the desktop's handler; the box stays open.
  void OnClickedLink();

 private:
  QLabel* m_link = nullptr;
};
