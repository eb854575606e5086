#pragma once

class QWidget;

// Printer set-up, built as the module libpelmora_print.so that the File menu
// opens on first use: the printing libraries then stay out of every start-up.
inline constexpr const char* kPrintModuleFile = "libpelmora_print.so";
inline constexpr const char* kPageSetupFunction = "pelmora_page_setup";

// Shows the page set-up dialog for the default printer.
using PageSetupFunction = void (*)(QWidget* parent);
