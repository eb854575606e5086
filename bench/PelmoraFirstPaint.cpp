// Pelmora's start-up as src/main.cpp runs it, ended at the first paint of
// its window by the benchmark's probe.
#include "FirstPaintProbe.h"
#include "app/CViewerApp.h"
#include "app/StartupPreloader.h"

int main(int argc, char** argv) {
  StartupPreloader preloader;
  CViewerApp app(argc, argv);
  preloader.applicationReady();
  FirstPaintProbe::install();
  const int result = app.InitInstance() ? app.exec() : 1;
  preloader.wait();
  return result;
}
