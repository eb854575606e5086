#pragma once

#include "common/IUserDialogs.h"

// The real dialogs: Qt message boxes with the warning icon and Qt's own file
// dialogs (not the desktop's native ones).
class CQtUserDialogs : public IUserDialogs {
 public:
  void warning(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& text) override;
  QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString jpegFileName(QWidget* parent, const FileDialogRequest& request, int& quality) override;
};
