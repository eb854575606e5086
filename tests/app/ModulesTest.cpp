#include <gtest/gtest.h>

#include <QAction>
#include <QPrinterInfo>

#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/PageSetup.h"
#include "resources/CommandTable.h"
#include "support/FrameHarness.h"
#include "zyr/control/HttpDownload.h"
#include "zyr/control/ModuleLoader.h"

// The seldom-used parts are separate modules: a build or an installation
// that lost one would only show when the user first needs it.
TEST(Modules, EachModuleIsFoundWithItsEntryPoint) {
  const struct {
    const char* file;
    const char* function;
  } modules[] = {{kPrintModuleFile, kPageSetupFunction},
                 {zyr::kHttpModuleFile, zyr::kHttpDownloadFunction}};
  for (const auto& module : modules) {
    QString error;
    EXPECT_NE(zyr::loadModuleFunction(module.file, module.function, error), nullptr)
        << module.file << ": " << error.toStdString();
  }
}

TEST(Modules, AMissingModuleOrFunctionIsReported) {
  QString error;
  EXPECT_EQ(zyr::loadModuleFunction("libpelmora_no_such_module.so", "f", error), nullptr);
  EXPECT_TRUE(error.contains(QLatin1String("libpelmora_no_such_module.so")));
  error.clear();
  EXPECT_EQ(zyr::loadModuleFunction(kPrintModuleFile, "no_such_function", error), nullptr);
  EXPECT_FALSE(error.isEmpty());
}

// Qt's set-up dialog refuses to open without a printer of the system; the
// command then says why instead of doing nothing.
TEST(Modules, PrinterSetUpWithoutAPrinterSaysSo) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  FrameHarness harness;
  harness.frame().commandAction(cmd::ID_FILE_PRINT_SETUP)->trigger();
  EXPECT_EQ(harness.dialogs().warnings,
            QStringList{QString::fromUtf8(res::kNoPrinter)});
}
