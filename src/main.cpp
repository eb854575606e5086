#include "app/CViewerApp.h"

int main(int argc, char** argv) {
  CViewerApp app(argc, argv);
  if (!app.InitInstance()) return 1;
  return app.exec();
}
