#include <gtest/gtest.h>

#include "app/PageSetup.h"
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
