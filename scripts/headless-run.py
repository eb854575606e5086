#!/usr/bin/env python3
"""Runs Pelmora on a virtual X display as `make run` does without a display.

Opens Pelmora on PATH, waits for the first animation to play, saves a
screenshot of the main window, exports the frame shown through the JPEG
command and its dialog (typing the file name as a user would), closes the
window with Alt+F4 and prints where both files are. Every wait is bounded.

    scripts/headless-run.py SHOT_DIR APP PATH
"""

import os
import sys
import time
from pathlib import Path

from xsession import ID_SAVE_JPEG, TITLE_SUFFIX, PelmoraWindow, WaitTimeout, XSession, missing_tools, wait_for


def export_frame(app, jpeg):
    started = time.time()
    app.click_tool(ID_SAVE_JPEG)
    dialog = app.wait_dialog()
    app.key("ctrl+a")  # the dialog proposes the file saved last
    app.type(str(jpeg.with_suffix("")))
    app.key("Return")
    app.wait_dialog_closed(dialog)
    wait_for(lambda: jpeg.exists() and jpeg.stat().st_mtime >= started - 1, 10, f"the file {jpeg}")


def main():
    shots, app_path, path = Path(sys.argv[1]).resolve(), sys.argv[2], sys.argv[3]
    missing = missing_tools()
    if missing:
        print(f"run: missing {' '.join(missing)}; scripts/bootstrap.sh installs them", file=sys.stderr)
        return 1
    shots.mkdir(parents=True, exist_ok=True)
    shot, jpeg = shots / "pelmora-main.png", shots / "pelmora-frame.jpg"
    settle = float(os.environ.get("PELMORA_SETTLE_SECONDS", "2"))
    with XSession() as session, \
            PelmoraWindow(session, app_path, [path], env={"QT_QPA_PLATFORM": "xcb"}) as app:
        try:
            app.wait_shown()
            wait_for(lambda: app.title().lower().endswith(".zyr" + TITLE_SUFFIX.lower()), 60,
                     "the first animation to play")
            time.sleep(settle)  # a few frames, so the picture is not the first one
            session.screenshot(shot, app.window, frame=True)
            export_frame(app, jpeg)
            status = app.close()
        except (WaitTimeout, RuntimeError) as error:
            failed = shots / "pelmora-failure.png"
            session.screenshot(failed)
            print(f"run: {error}; the display: {failed}", file=sys.stderr)
            return 1
    print(f"screenshot: {shot}")
    print(f"jpeg: {jpeg}")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
