/*
 * Implements the user dialogs with Qt message boxes titled with the application title and with
 * Qt's own file dialogs rather than native ones. Opening and saving both go through runFileDialog,
 * which builds a QFileDialog, sets its accept mode, applies the request and runs it modally. The
 * JPEG dialog is a CJpegFileDlg set up with the same applyRequest and read back with the same
 * chosenPath. An empty returned path means the user chose nothing.
 */
#include "app/CQtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "export/CJpegFileDlg.h"
#include "resources/CommandTable.h"

namespace {

void applyRequest(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // The overwrite question is switched off only when the request asks for no prompt.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // With no initial path, the dialog keeps the directory it was given in its constructor.
  if (!request.initialPath.isEmpty()) dialog.selectFile(request.initialPath);
}

QString chosenPath(QFileDialog& dialog) {
  // A cancel, or an accept with nothing selected, gives an empty string. Callers take that as no
  // choice.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString runFileDialog(QWidget* parent, const FileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, QString(), request.initialPath, request.filter);
  dialog.setAcceptMode(mode);
  applyRequest(dialog, request);
  return chosenPath(dialog);
}

}  // namespace

void CQtUserDialogs::warning(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QString::fromUtf8(res::kAppTitle), text, QMessageBox::Ok);
}

bool CQtUserDialogs::askYesNo(QWidget* parent, const QString& text) {
  // Only Yes gives true. No, or closing the box, gives false.
  return QMessageBox::warning(parent, QString::fromUtf8(res::kAppTitle), text,
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString CQtUserDialogs::openFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString CQtUserDialogs::saveFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString CQtUserDialogs::jpegFileName(QWidget* parent, const FileDialogRequest& request,
                                     int& quality) {
  CJpegFileDlg dialog(false, request.defaultSuffix, request.initialPath, request.filter, parent);
  applyRequest(dialog, request);
  // The dialog's fields are set before it runs, so it opens showing the caller's quality.
  dialog.m_bPathMustExist = request.pathMustExist;
  dialog.m_nQuality = quality;
  const QString path = chosenPath(dialog);
  // The quality is written back only when a path was chosen. If 75 is passed in and the user picks
  // 90, accepting returns 90 and cancelling leaves 75.
  if (!path.isEmpty()) quality = dialog.m_nQuality;
  return path;
}
