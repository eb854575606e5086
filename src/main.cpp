#include "app/CViewerApp.h"
#include "app/StartupPreloader.h"

int main(int argc, char** argv) {
  StartupPreloader preloader;  // runs while the application connects to the display
  CViewerApp app(argc, argv);
  preloader.applicationReady();
  const int result = app.InitInstance() ? app.exec() : 1;
  preloader.wait();  // before the application object goes
  return result;
}
