/*
 * Records every text or request before answering it from the front of its queue, so a test sees
 * each call even when nothing was queued.
 */
#include "support/ScriptedDialogs.h"

void ScriptedDialogs::warning(QWidget*, const QString& text) { warnings.append(text); }

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text) {
  questions.append(text);
  return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget*, const FileDialogRequest& request) {
  fileRequests.append(request);
  return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget*, const FileDialogRequest& request) {
  fileRequests.append(request);
  return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

// The quality the dialog opened with is logged before it is touched; it is overwritten only when
// the answer has a path, so a cancelled dialog leaves the caller's value unchanged.
QString ScriptedDialogs::jpegFileName(QWidget*, const FileDialogRequest& request, int& quality) {
  fileRequests.append(request);
  jpegQualitiesGiven.append(quality);
  const JpegAnswer answer = jpegAnswers.isEmpty() ? JpegAnswer() : jpegAnswers.takeFirst();
  if (!answer.path.isEmpty()) quality = answer.quality;
  return answer.path;
}
