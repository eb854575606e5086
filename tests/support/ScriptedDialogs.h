#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/IUserDialogs.h"

// Dialogs answered by the test: answers are queued beforehand, and every
// message and request is recorded for the test to check.
class ScriptedDialogs : public IUserDialogs {
 public:
  void warning(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& text) override;
  QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString jpegFileName(QWidget* parent, const FileDialogRequest& request, int& quality) override;

  QList<bool> yesNoAnswers;    // taken from the front; No when empty
  QStringList fileAnswers;     // taken from the front; cancelled when empty

  // The JPEG save dialog's answer: a path (empty: cancelled) and the slider's value then.
  struct JpegAnswer {
    QString path;
    int quality = 0;
  };
  QList<JpegAnswer> jpegAnswers;  // taken from the front; cancelled when empty

  QStringList warnings;        // texts of warnings shown
  QStringList questions;       // texts of Yes/No questions asked
  QList<FileDialogRequest> fileRequests;
  QList<int> jpegQualitiesGiven;  // the quality each JPEG dialog was opened with
};
