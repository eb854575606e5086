// The module libpelmora_print.so (see PageSetup.h).
#include "app/PageSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <type_traits>

extern "C" Q_DECL_EXPORT void pelmora_page_setup(QWidget* parent) {
  QPrinter printer;
  QPageSetupDialog setup(&printer, parent);
  setup.exec();
}

static_assert(std::is_same_v<decltype(&pelmora_page_setup), PageSetupFunction>);
