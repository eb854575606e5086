#pragma once

#include <QString>

class QWidget;

// What a file dialog is asked to do.
struct FileDialogRequest {
  QString filter;         // Qt filter text, e.g. "リストファイル (*.orbl)"
  QString defaultSuffix;  // added to a name typed without extension
  QString initialPath;    // proposed file (and its folder), may be empty
  bool overwritePrompt = false;
  bool fileMustExist = false;
  bool pathMustExist = false;  // the folder of the file chosen must exist
};

// Every message box and file dialog of the main window goes through this
// interface, so tests can answer them without a person.
class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;

  // A warning with an OK button.
  virtual void warning(QWidget* parent, const QString& text) = 0;

  // A warning with Yes and No; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& text) = 0;

  // An open dialog; the chosen path, or an empty string when cancelled.
  virtual QString openFileName(QWidget* parent, const FileDialogRequest& request) = 0;

  // A save dialog; the chosen path, or an empty string when cancelled.
  virtual QString saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;

  // The JPEG save dialog with its quality slider; the chosen path, or an empty
  // string when cancelled. quality goes in, and comes out only with a path.
  virtual QString jpegFileName(QWidget* parent, const FileDialogRequest& request, int& quality) = 0;
};
