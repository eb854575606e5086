#pragma once

#include <QFileDialog>

class CJpegQualityPanel;

// The save dialog of the frame export: Qt's own file dialog with a quality
// panel below its file-type row. m_nQuality goes in before the run and holds
// the panel's value after it, however the dialog ended.
class CJpegFileDlg : public QFileDialog {
  Q_OBJECT

 public:
  CJpegFileDlg(bool bOpenFileDialog, const QString& defaultExtension, const QString& fileName,
               const QString& filter, QWidget* parent = nullptr);

  void setVisible(bool visible) override;
  // Refuses a file in a folder that does not exist when m_bPathMustExist is
  // set; the dialog then stays open.
  void accept() override;
  void done(int result) override;

  int m_nQuality = 0;
  bool m_bPathMustExist = false;
  CJpegQualityPanel* m_pQualityPanel = nullptr;  // exists while the dialog runs

 private:
  void OnInitDialog();
  void OnDestroy();

  int m_nAddedHeight = 0;
};
