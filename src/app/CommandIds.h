#pragma once

// Command identifiers of the main window. Each QAction carries its id, so the
// numbers stay the program's vocabulary for menus, toolbar and tests.
namespace cmd {

// Pelmora's own commands.
constexpr int ID_PLAY = 32771;
constexpr int ID_MUTE = 32777;  // string only: no item, no handler
constexpr int ID_PAUSE = 32773;
constexpr int ID_PREV = 32774;
constexpr int ID_REWIND = 32775;
constexpr int ID_NEXT = 32776;
constexpr int ID_ADD_TO_LIST = 32778;
constexpr int ID_DELETE_FROM_LIST = 32780;
constexpr int ID_SAVE_JPEG = 32781;
constexpr int ID_COLOR = 32782;
constexpr int ID_FILE_NOT_LOOP = 32800;
constexpr int ID_FILE_LOOP = 32801;
constexpr int ID_NEXT_FILE = 32802;  // string only: no item, no handler
constexpr int ID_LIST_LOOP = 32803;
constexpr int ID_SIZE_DISPLAY = 32805;
constexpr int ID_RECENT_FILES = 32806;
constexpr int ID_RECENT_FILE_FIRST = 1074;
// Frame by frame and full screen (View menu).
constexpr int ID_STEP_FORWARD = 32807;
constexpr int ID_STEP_BACK = 32808;
constexpr int ID_FIRST_FRAME = 32809;
constexpr int ID_LAST_FRAME = 32810;
constexpr int ID_VIEW_FULL_SCREEN = 32811;
constexpr int RECENT_FILE_COUNT = 8;

// Standard commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// Status bar indicators.
constexpr int ID_INDICATOR_KANA = 59142;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

// Child window ids.
constexpr int IDC_PLAYER = 1000;
constexpr int IDC_PLAY_LIST = 1001;
constexpr int IDC_HOMEPAGE_LINK = 1007;
constexpr int IDC_FOLDER_TREE = 2001;

}  // namespace cmd
