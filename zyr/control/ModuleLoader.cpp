#include "zyr/control/ModuleLoader.h"

#include <dlfcn.h>

namespace zyr {

void* loadModuleFunction(const char* moduleFile, const char* function, QString& error) {
  // Never closed: the module's code stays in use until the program ends.
  void* module = dlopen(moduleFile, RTLD_NOW | RTLD_LOCAL);
  void* address = module ? dlsym(module, function) : nullptr;
  if (!address) error = QString::fromLocal8Bit(dlerror());
  return address;
}

}  // namespace zyr
