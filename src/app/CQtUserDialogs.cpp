#include "app/CQtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "resources/CommandTable.h"

namespace {

QString runFileDialog(QWidget* parent, const FileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, QString(), request.initialPath, request.filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!request.initialPath.isEmpty()) dialog.selectFile(request.initialPath);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void CQtUserDialogs::warning(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QString::fromUtf8(res::kAppTitle), text, QMessageBox::Ok);
}

bool CQtUserDialogs::askYesNo(QWidget* parent, const QString& text) {
  return QMessageBox::warning(parent, QString::fromUtf8(res::kAppTitle), text,
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString CQtUserDialogs::openFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString CQtUserDialogs::saveFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptSave);
}
