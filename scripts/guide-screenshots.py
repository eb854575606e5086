#!/usr/bin/env python3
"""Takes the screenshots of the README and the user guide from the real program.

Runs Pelmora on a virtual X display with a window manager, on the sample
animations in a scratch home folder, drives it with real input events and
writes docs/images/: the main window, the toolbar buttons, the File menu with
its recent list files, the JPEG dialog, the About box and a background colour.

    scripts/guide-screenshots.py [BUILD_DIR]      (default build/release)
"""

import shutil
import struct
import subprocess
import sys
import time
from pathlib import Path

from xsession import ID_FILE_LOOP, ID_SAVE_JPEG, TITLE_SUFFIX, PelmoraWindow, XSession, wait_for

ROOT = Path(__file__).resolve().parents[1]
IMAGES = ROOT / "docs" / "images"
SCRATCH = Path("/tmp/pelmora-guide")
HOME = SCRATCH / "ann"
ANIME = HOME / "アニメ"
LISTS = HOME / "ドキュメント"
WINDOW = {"T": 60, "B": 720, "R": 1160, "L": 120}  # the client area, 1040 x 660
SHOWN = "時計.zyr"

# Toolbar buttons in their order, with the file name of their picture.
TOOL_PICTURES = {57600: "new", 57601: "open", 57603: "save", 32778: "add", 32780: "delete",
                 32800: "file-not-loop", 32801: "file-loop", 32803: "list-loop", 32775: "rewind",
                 32771: "play", 32773: "pause", 32774: "prev", 32776: "next", 32781: "save-jpeg"}
ID_COLOR, ID_SIZE_DISPLAY = 32782, 32805


def write_list(path, names):
    """A list file of the given sample names, as Pelmora writes one."""
    records = b""
    for name in names:
        made = time.localtime((ANIME / name).stat().st_mtime)
        records += name.encode().ljust(64, b"\0") + f"{ANIME}/".encode().ljust(512, b"\0")
        records += struct.pack("<5i", int(time.strftime("%Y%m%d", made)),
                               int(time.strftime("%H%M%S", made)), 239, 239, 239)
    path.write_bytes(records)


def prepare(zyr):
    shutil.rmtree(SCRATCH, ignore_errors=True)
    for folder in (ANIME, LISTS, HOME / "ダウンロード", HOME / "ピクチャ"):
        folder.mkdir(parents=True)
    subprocess.run([zyr, "sample", "--all", str(ANIME)], check=True, stdout=subprocess.DEVNULL)
    recent = [LISTS / "お気に入り.orbl", LISTS / "時計とカラーバー.orbl"]
    write_list(recent[0], ["plasma.zyr", "bouncing-ball.zyr"])
    write_list(recent[1], ["時計.zyr", "カラーバー.zyr"])
    config = SCRATCH / "config" / "Pelmora"
    config.mkdir(parents=True)
    lines = ["WinLength=44", "ShowCmd=1"]
    lines += [f"NormalPosition{side}={value}" for side, value in WINDOW.items()]
    lines += [f"RecentFile{slot}={path}" for slot, path in enumerate(recent)]
    lines += ["JpegCompLevel=75", f"JpegSavePath={HOME / 'ピクチャ' / 'clock.jpg'}"]
    (config / "Pelmora.ini").write_text("\n".join(lines) + "\n")
    return SCRATCH / "config"


def crop(source, rect, target, border=0):
    x, y, width, height = rect
    subprocess.run(["convert", str(source), "-crop",
                    f"{width + 2 * border}x{height + 2 * border}+{x - border}+{y - border}",
                    "+repage", str(target)], check=True)


def open_tree_on_samples(app):
    """Selects the scratch home in the folder tree, opens it and its first folder."""
    x, y, _, _ = app.ui_map()["panes"]["tree"]
    app.activate()
    app.click_at((x + 20, y + 2, 40, 14))  # the first item, "/"
    app.key("Down", "Right")  # the home folder, opened
    time.sleep(0.5)
    app.key("Right", "Right")  # its first folder, アニメ, opened
    time.sleep(0.5)


def play_row(app, name):
    rows = {row["text"]: row["rect"] for row in app.ui_map()["rows"]}
    x, y, width, height = rows[name]
    app.session.xdotool("mousemove", "--sync", x + width // 2, y + height // 2)
    app.session.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    app.wait_title(f"{ANIME}/{name}{TITLE_SUFFIX}")


def shoot_window(session, window, target):
    session.screenshot(target, window, frame=True)
    print(f"wrote {target.relative_to(ROOT)}")


def shoot_active(session, target):
    shoot_window(session, session.active_window(), target)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "release").resolve()
    config = prepare(str(build / "tools" / "zyr"))
    IMAGES.mkdir(exist_ok=True)
    env = {"HOME": str(HOME), "XDG_CONFIG_HOME": str(config), "QT_QPA_PLATFORM": "xcb"}
    with XSession() as session, \
            PelmoraWindow(session, str(build / "src" / "pelmora"), [str(ANIME)], env=env) as app:
        app.wait_shown()
        wait_for(lambda: len(app.rows()) == 6, 30, "the six samples in the list")
        open_tree_on_samples(app)
        play_row(app, SHOWN)
        time.sleep(2.5)
        whole = SCRATCH / "window.png"
        session.screenshot(whole)
        shoot_window(session, app.window, IMAGES / "main-window.png")
        app.click_tool(ID_FILE_LOOP)  # the clock stays for the pictures that follow

        tools = app.ui_map()["toolbar"]
        for command, name in TOOL_PICTURES.items():
            crop(whole, tools[str(command)], IMAGES / f"tool-{name}.png")
        first, colour, size_bar = tools["57600"], tools[str(ID_COLOR)], tools[str(ID_SIZE_DISPLAY)]
        strip = (first[0], first[1], size_bar[0] + size_bar[2] - first[0], first[3])
        crop(whole, strip, IMAGES / "guide-toolbar.png", border=3)
        print("wrote the toolbar pictures")

        app.activate()
        app.key("alt+f")
        time.sleep(0.6)
        app.key("Up", "Up", "Right")  # from the top round to the recent files
        time.sleep(0.6)
        session.screenshot(SCRATCH / "menu.png")
        x, y, _, _ = app.ui_map()["window"]  # the client area: the menu bar at its top
        crop(SCRATCH / "menu.png", (x, y, 760, 330), IMAGES / "guide-file-menu.png")
        print("wrote the File menu")
        app.key("Escape", "Escape")

        app.click_tool(ID_SAVE_JPEG)
        dialog = app.wait_dialog()
        app.key("ctrl+a")
        app.type(str(HOME / "ピクチャ" / "clock"))
        app.key("Tab", "Tab", "Page_Up")
        time.sleep(0.6)
        shoot_active(session, IMAGES / "guide-jpeg-dialog.png")
        app.key("Escape")
        app.wait_dialog_closed(dialog)

        app.activate()
        app.key("alt+h")
        time.sleep(0.4)
        app.key("a")
        about = app.wait_dialog()
        time.sleep(0.6)
        shoot_active(session, IMAGES / "guide-about.png")
        app.key("Return")
        app.wait_dialog_closed(about)

        # The red slider of the colour bar, then Tab to green and blue.
        app.activate()
        app.click_at((colour[0] + 4, colour[1], 20, colour[3]))
        for steps in (40, 56, 88):
            app.key("Home")
            app.session.xdotool("key", "--repeat", steps, "--delay", "5", "Right")
            app.key("Tab")
        time.sleep(1.5)
        shoot_window(session, app.window, IMAGES / "guide-colour.png")
        app.close()


if __name__ == "__main__":
    sys.exit(main())
