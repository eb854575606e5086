/*
 * Runs ZyrCommand on the arguments after the program name and returns its exit status.
 */
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "tools/ZyrCommand.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  ZyrCommand command(out, err);
  return command.run(app.arguments().mid(1));
}
