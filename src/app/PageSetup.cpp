// The module libpelmora_print.so (see PageSetup.h).
#include "app/PageSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <type_traits>

extern "C" Q_DECL_EXPORT bool pelmora_page_setup(QWidget* parent) {
  QPrinter printer;
  // Without a printer of the system Qt falls back to PDF output, for which
  // its set-up dialog refuses to open.
  if (printer.outputFormat() != QPrinter::NativeFormat) return false;
  QPageSetupDialog setup(&printer, parent);
  setup.exec();
  return true;
}

static_assert(std::is_same_v<decltype(&pelmora_page_setup), PageSetupFunction>);
