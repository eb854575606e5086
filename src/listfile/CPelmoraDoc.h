#pragma once

#include <QObject>
#include <QString>

class CListForm;

// The one document of a run. It holds no data: the play list lives in the
// play-list pane, which the document reaches through the main window; the
// document handles the commands on the whole list and reads and writes list
// files.
class CPelmoraDoc : public QObject {
  Q_OBJECT

 public:
  explicit CPelmoraDoc(QObject* parent = nullptr);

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

  // Appends the entries of a list file to the play list (entries listed
  // already are skipped); false when the file cannot be opened.
  bool ReadListFile(const QString& path);
  // Writes the entries of the rows, top row first; false when the file could
  // not be written whole (an existing file is then left as it was).
  bool WriteListFile(const QString& path, const CListForm& rows);

 private:
  QString m_title;
};
