#pragma once

#include <QString>

namespace zyr {

// Parts of the program that are seldom used (downloads, printer set-up) are
// modules opened on first use, so their libraries stay out of every start-up.
// A module is looked up by file name in the program's run path, which names
// the build's module folder in a build and the installed one after
// installation. Returns the named function, or nullptr with `error` set.
// Must be called from code linked into the program itself: the run path
// searched is the caller's.
void* loadModuleFunction(const char* moduleFile, const char* function, QString& error);

}  // namespace zyr
