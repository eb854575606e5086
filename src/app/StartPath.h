#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A path named on the command line and what Pelmora does with it.
struct StartPath {
  enum class Kind {
    None,        // no path: an empty play list
    Unreadable,  // missing or not readable: Pelmora ends with a message
    ListFile,    // a file ending in ".orbl" (any case): read into the play list
                 // when it is the only path
    Walk,        // a folder or a ZYR file: added as the folder walk adds it
    OtherFile,   // any other file: it names the document, the list stays empty
  };
  Kind kind = Kind::None;
  QString path;  // absolute and cleaned; lossless text of the name's bytes
};

// Looks at a command-line argument (lossless text, see localpath::fromBytes);
// a relative path is taken from the current folder.
StartPath examineStartPath(const QString& argument);

// The message for paths that cannot be read: the warning, then each path.
QString unreadableMessage(const QList<StartPath>& starts);
