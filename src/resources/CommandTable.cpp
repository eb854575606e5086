/*
 * Maps command ids to prompts and splits a prompt into its two parts. Each prompt is a UTF-8
 * literal holding the status-bar text and the tooltip, separated by a line break. commandPrompt
 * finds the prompt; statusTextOf and toolTipOf are then applied to its result.
 */
#include "resources/CommandTable.h"

#include <array>
#include <utility>

#include "app/CommandIds.h"

namespace res {
namespace {

using namespace cmd;

// The count in the array type must equal the number of entries. Extra entries fail to compile.
// Fewer entries would leave trailing {0, nullptr} elements.
constexpr std::array<std::pair<int, const char*>, 36> kPrompts{{
    {ID_PLAY, "アニメを再生する\nPlay"},
    {ID_PAUSE, "アニメを停止する\nPause"},
    {ID_PREV, "リスト中の、前のアニメを選択する\n前のアニメを表示"},
    {ID_REWIND, "表示中のアニメを先頭まで巻き戻す\nRewind"},
    {ID_NEXT, "リスト中の、次のアニメを選択する\n次のアニメを表示"},
    {ID_MUTE, "音を消す\nMute"},
    {ID_ADD_TO_LIST, "選択したフォルダ以下、またはＺＹＲファイルをリストに追加する\nリストに追加"},
    {ID_DELETE_FROM_LIST, "選択したＺＹＲファイルをリストから削除する\nリストから削除"},
    {ID_SAVE_JPEG, "現在のアニメをJPEGファイルに保存\nJPEGファイルに保存"},
    {ID_COLOR, "バックグランドカラーの設定\nColor"},
    {ID_FILE_NOT_LOOP, "再生が終了したら停止します。\nFile Not Loop"},
    {ID_FILE_LOOP, "ファイルを繰り返し再生します。\nFile Loop"},
    {ID_NEXT_FILE, "終了したら次のリストのファイルを再生します。\nNext File"},
    {ID_LIST_LOOP, "リストを繰り返し再生します。\nList Loop"},
    {ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
    {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
    {ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存\n保存"},
    {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"},
    {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
    {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
    {ID_FILE_PRINT_PREVIEW, "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
    {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
    {ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
    {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
    {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
    {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    {ID_NEXT_PANE, "次のｳｨﾝﾄﾞｳに切り替える\n次のﾍﾟｲﾝ"},
    {ID_PREV_PANE, "前のｳｨﾝﾄﾞｳに切り替える\n前のﾍﾟｲﾝ"},
    {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
    {ID_STEP_FORWARD, "アニメを止めて、次のコマを表示する\n1 コマ進む"},
    {ID_STEP_BACK, "アニメを止めて、前のコマを表示する\n1 コマ戻る"},
    {ID_FIRST_FRAME, "アニメを止めて、最初のコマを表示する\n最初のコマ"},
    {ID_LAST_FRAME, "アニメを止めて、最後のコマを表示する\n最後のコマ"},
    {ID_VIEW_FULL_SCREEN, "アニメだけを画面全体に表示する (F11 または Esc で戻る)\n全画面表示"},
}};

}  // namespace

// Scans all entries in order, so on a duplicate id the first entry wins. An id that is not in the
// table gives an empty QString.
QString commandPrompt(int id) {
  for (const auto& [commandId, prompt] : kPrompts) {
    if (commandId == id) return QString::fromUtf8(prompt);
  }
  return {};
}

// section(…, 0, 0) keeps the text before the first '\n', or the whole prompt when it has no break.
// For example, "音を消す\nMute" gives "音を消す".
QString statusTextOf(const QString& prompt) {
  return prompt.section(QLatin1Char('\n'), 0, 0);
}

// Unlike statusTextOf, a prompt without a line break gives an empty tooltip rather than the whole
// text. Everything after the first break is kept, including any later breaks.
QString toolTipOf(const QString& prompt) {
  const qsizetype lineBreak = prompt.indexOf(QLatin1Char('\n'));
  return lineBreak < 0 ? QString() : prompt.mid(lineBreak + 1);
}

}  // namespace res
