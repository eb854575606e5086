#include "zyr/control/ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zyr {

namespace {

// The folders the dynamic loader searches for the program's own libraries,
// run path included and $ORIGIN expanded. Asked of the program explicitly: a
// plain dlopen searches the run path of its caller, which is not the program
// when a sanitizer's runtime stands in between.
std::vector<std::string> programLibraryFolders() {
  void* program = dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size;
  if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  const std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
      static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
  if (!info) return {};
  *info = size;
  if (dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0) return {};
  std::vector<std::string> folders;
  for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  return folders;
}

}  // namespace

void* loadModuleFunction(const char* moduleFile, const char* function, QString& error) {
  for (const std::string& folder : programLibraryFolders()) {
    const std::string path = folder + '/' + moduleFile;
    if (access(path.c_str(), F_OK) != 0) continue;
    // Never closed: the module's code stays in use until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* address = module ? dlsym(module, function) : nullptr;
    if (!address) error = QString::fromLocal8Bit(dlerror());
    return address;
  }
  error = QStringLiteral("%1 is not installed").arg(QString::fromLocal8Bit(moduleFile));
  return nullptr;
}

}  // namespace zyr
