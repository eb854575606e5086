#include "listfile/CPelmoraDoc.h"

#include <QPointer>
#include <vector>

#include "app/CMainFrame.h"
#include "app/IUserDialogs.h"
#include "listfile/ListFile.h"
#include "playlist/CListForm.h"
#include "resources/CommandTable.h"

namespace {

FileDialogRequest listFileRequest() {
  FileDialogRequest request;
  request.filter = QString::fromUtf8("リストファイル (*.orbl)");
  request.defaultSuffix = QStringLiteral("orbl");
  return request;
}

void warn(CMainFrame* frame, const char* text) {
  frame->dialogs()->warning(frame, QString::fromUtf8(text));
}

}  // namespace

CPelmoraDoc::CPelmoraDoc(QObject* parent)
    : QObject(parent), m_title(QString::fromUtf8(res::kUntitled)) {}

void CPelmoraDoc::OnFileNew() {
  QPointer<CMainFrame> frame(CMainFrame::mainWindow());
  if (!frame || frame->m_pListForm->GetItemCount() == 0) return;
  if (!frame->dialogs()->askYesNo(frame, QString::fromUtf8(res::kDiscardList))) return;
  // The question runs an event loop: the frame, and the rows, are taken anew.
  if (!frame) return;
  frame->StopWalks();  // its rows would fill the new list
  CListForm* list = frame->m_pListForm;
  for (int row = list->GetItemCount() - 1; row >= 0; --row) list->DeleteEntry(row);
}

void CPelmoraDoc::OnFileOpen() {
  QPointer<CMainFrame> frame(CMainFrame::mainWindow());
  if (!frame) return;
  FileDialogRequest request = listFileRequest();
  request.fileMustExist = true;
  const QString path = frame->dialogs()->openFileName(frame, request);
  if (path.isEmpty() || !frame) return;
  if (!ReadListFile(path)) {
    if (frame) warn(frame, res::kCannotOpenFile);
    return;
  }
  if (frame) frame->PushRecentFile(path);
}

void CPelmoraDoc::OnFileSave() {
  QPointer<CMainFrame> frame(CMainFrame::mainWindow());
  if (!frame) return;
  if (frame->m_pListForm->GetItemCount() == 0) {
    warn(frame, res::kNothingToSave);
    return;
  }
  FileDialogRequest request = listFileRequest();
  request.overwritePrompt = true;
  const QString path = frame->dialogs()->saveFileName(frame, request);
  if (path.isEmpty() || !frame) return;
  if (!WriteListFile(path, *frame->m_pListForm)) warn(frame, res::kCannotOpenFile);
}

bool CPelmoraDoc::ReadListFile(const QString& path) {
  // The pump in AddEntry may run anything, the closing of the window too:
  // the reading ends as soon as the window closes or the list is gone.
  QPointer<CMainFrame> frame(CMainFrame::mainWindow());
  if (!frame) return false;
  QPointer<CListForm> list(frame->m_pListForm);
  frame->StopWalks();  // opening a list file ends a walk in progress
  auto goOn = [&frame, &list] { return frame && list && !frame->m_bClosing; };
  return listfile::read(path, [&](const PlayListEntry& record) {
    if (!goOn()) return false;
    list->AddEntry(&record);
    return goOn();
  });
}

bool CPelmoraDoc::WriteListFile(const QString& path, const CListForm& rows) {
  std::vector<const PlayListEntry*> entries;
  entries.reserve(static_cast<std::size_t>(rows.GetItemCount()));
  for (int row = 0; row < rows.GetItemCount(); ++row) entries.push_back(rows.GetEntry(row));
  return listfile::write(path, entries);
}
