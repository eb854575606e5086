#pragma once

class QWidget;

// Printer set-up, built as the module libpelmora_print.so that the File menu
// opens on first use: the printing libraries then stay out of every start-up.
inline constexpr const char* kPrintModuleFile = "libpelmora_print.so";
inline constexpr const char* kPageSetupFunction = "pelmora_page_setup";

// Shows the page set-up dialog for the system's default printer; false,
// showing nothing, when the system has no printer.
using PageSetupFunction = bool (*)(QWidget* parent);
