#pragma once

#include <QObject>

// The one document of a run. It holds no data: the play list lives in the
// play-list pane; the document handles the commands on the whole list.
class CPelmoraDoc : public QObject {
  Q_OBJECT

 public:
  explicit CPelmoraDoc(QObject* parent = nullptr);

  // The document's title as the window shows it ("無題" until a file names it).
  QString title() const { return m_title; }
  void setTitle(const QString& title) { m_title = title; }

 private:
  QString m_title;
};
