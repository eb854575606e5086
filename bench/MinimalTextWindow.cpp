// A second reference for the start-up benchmark, for information: the minimal
// window showing one line of Japanese text in the interface font, so the share
// of the font system in any Japanese window's start-up can be read off.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

#include "FirstPaintProbe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintProbe::install();
  app.setFont(QFont(QStringLiteral("IPAPGothic"), 9));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("minimal"));
  window.setCentralWidget(new QLabel(QString::fromUtf8("ﾚﾃﾞｨ ファイル 編集 表示 ﾍﾙﾌﾟ")));
  window.resize(960, 600);
  window.show();
  return app.exec();
}
