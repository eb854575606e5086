#include "listfile/CPelmoraDoc.h"

#include <QWidget>
#include <vector>

#include "common/IUserDialogs.h"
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

}  // namespace

CPelmoraDoc::CPelmoraDoc(IUserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_title(QString::fromUtf8(res::kUntitled)) {}

void CPelmoraDoc::AttachList(CListForm* list, QWidget* dialogParent) {
  m_list = list;
  m_dialogParent = dialogParent;
}

void CPelmoraDoc::Warn(const char* text) {
  m_dialogs.warning(m_dialogParent, QString::fromUtf8(text));
}

void CPelmoraDoc::OnFileNew() {
  if (!m_list || m_list->GetItemCount() == 0) return;
  if (!m_dialogs.askYesNo(m_dialogParent, QString::fromUtf8(res::kDiscardList))) return;
  // The question runs an event loop: the list is taken anew.
  if (!m_list) return;
  emit walksMustStop();  // their rows would fill the new list
  for (int row = m_list->GetItemCount() - 1; row >= 0 && m_list; --row) m_list->DeleteEntry(row);
}

void CPelmoraDoc::OnFileOpen() {
  if (!m_list) return;
  FileDialogRequest request = listFileRequest();
  request.fileMustExist = true;
  const QString path = m_dialogs.openFileName(m_dialogParent, request);
  if (path.isEmpty()) return;
  OpenListFile(path);
}

void CPelmoraDoc::OpenListFile(const QString& path) {
  if (!m_list) return;
  if (!ReadListFile(path)) {
    Warn(res::kCannotOpenFile);
    return;
  }
  emit listFileOpened(path);
}

void CPelmoraDoc::OnFileSave() {
  if (!m_list) return;
  if (m_list->GetItemCount() == 0) {
    Warn(res::kNothingToSave);
    return;
  }
  FileDialogRequest request = listFileRequest();
  request.overwritePrompt = true;
  const QString path = m_dialogs.saveFileName(m_dialogParent, request);
  if (path.isEmpty() || !m_list) return;
  if (!WriteListFile(path, *m_list)) Warn(res::kCannotOpenFile);
}

bool CPelmoraDoc::ReadListFile(const QString& path) {
  // The pump in AddEntry may run anything, the closing of the window too:
  // the reading ends as soon as the window closes or the list is gone.
  QPointer<CListForm> list(m_list);
  if (!list) return false;
  emit walksMustStop();  // opening a list file ends a walk in progress
  QPointer<CPelmoraDoc> self(this);
  const int stops = m_nReadStops;
  auto goOn = [&self, &list, stops] { return self && list && self->m_nReadStops == stops; };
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
