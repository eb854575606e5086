// The reference of the start-up benchmark: the smallest Qt Widgets program
// that shows a main window, watched by the same first-paint probe.
#include <QApplication>
#include <QMainWindow>

#include "FirstPaintProbe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintProbe::install();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.resize(960, 600);
  window.show();
  return app.exec();
}
