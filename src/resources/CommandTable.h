#pragma once

#include <QString>

// The string table: prompts of commands ("status text\ntooltip") and the
// fixed texts of the main window.
namespace res {

inline constexpr const char* kAppTitle = "Pelmora";
inline constexpr const char* kUntitled = "無題";
inline constexpr const char* kIdleText = "ﾚﾃﾞｨ";
inline constexpr const char* kTitleSuffix = " - Pelmora";

// Messages of the list-file commands and the recent-files menu.
inline constexpr const char* kCannotOpenFile = "ファイルオープンできませんでした";
inline constexpr const char* kNothingToSave = "保存すべきデータがリストにありません";
inline constexpr const char* kDiscardList = "現在のリストを破棄してもよろしいですか";
// Printer set-up on a system without a printer, and on an installation
// without its printing module.
inline constexpr const char* kNoPrinter = "プリンタがインストールされていません";
inline constexpr const char* kNoPrinting = "印刷機能を読み込めませんでした";

// The prompt of a command, or an empty string when it has none.
QString commandPrompt(int id);

// The part of a prompt before its line break (the status-bar text).
QString statusTextOf(const QString& prompt);

// The part of a prompt after its line break (the tooltip).
QString toolTipOf(const QString& prompt);

}  // namespace res
