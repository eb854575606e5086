#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CListForm;
class IUserDialogs;
class QWidget;

// The one document of a run. It holds no data: the play list lives in the
// play-list pane, which the window hands it once the pane exists; the
// document handles the commands on the whole list and reads and writes list
// files.
class CPelmoraDoc : public QObject {
  Q_OBJECT

 public:
  // Its questions and messages go through `dialogs`, which outlives it.
  explicit CPelmoraDoc(IUserDialogs& dialogs, QObject* parent = nullptr);

  // The play list the commands act on, and the window their dialogs belong to.
  void AttachList(CListForm* list, QWidget* dialogParent);

  // The document's title as the window shows it ("無題" until a file names it).
  QString title() const { return m_title; }
  void setTitle(const QString& title) { m_title = title; }

  // Empties the play list, row by row, once the user agrees.
  void OnFileNew();
  // Appends the entries of a chosen list file and puts it first among the
  // recent files.
  void OnFileOpen();
  // Save and Save As alike: writes the play list to a chosen file.
  void OnFileSave();
  // What Open does once a file is chosen; also for a list file dropped on
  // the window.
  void OpenListFile(const QString& path);

  // Appends the entries of a list file to the play list (entries listed
  // already are skipped); false when the file cannot be opened.
  bool ReadListFile(const QString& path);
  // Writes the entries of the rows, top row first; false when the file could
  // not be written whole (an existing file is then left as it was).
  bool WriteListFile(const QString& path, const CListForm& rows);
  // Ends every reading in progress (the window closes).
  void StopReading() { ++m_nReadStops; }

 signals:
  // A list file was opened by the user: it goes first among the recent files.
  void listFileOpened(const QString& path);
  // The list is about to be emptied or filled from a file: walks adding
  // rows must end.
  void walksMustStop();

 private:
  void Warn(const char* text);

  IUserDialogs& m_dialogs;
  QPointer<CListForm> m_list;
  QPointer<QWidget> m_dialogParent;
  QString m_title;
  // Counts the calls of StopReading; a reading goes on while it holds the
  // count it had when it began.
  int m_nReadStops = 0;
};
