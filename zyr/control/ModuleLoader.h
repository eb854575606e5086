#pragma once

#include <QString>

namespace zyr {

// Parts of the program that are seldom used (downloads, printer set-up) are
// modules opened on first use, so their libraries stay out of every start-up.
// A module is looked up by file name in the folders the program searches for
// its own libraries, its run path among them: the build's module folder in a
// build, the installed one after installation. Returns the named function,
// or nullptr with `error` set.
void* loadModuleFunction(const char* moduleFile, const char* function, QString& error);

}  // namespace zyr
