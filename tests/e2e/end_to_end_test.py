#!/usr/bin/env python3
"""End-to-end test: the real program in a real X server, driven with real input.

Pelmora starts on several sample animations named on its command line, with
a stored window placement and JPEG quality. The test finds its controls as a
screen reader does, through the accessibility interface. It waits for the
first row to play and for List Loop to move on to the next one by itself,
turns File Loop on, steps with Next and Prev, deletes a row, drops a file and
a folder on the play list from a drag source of its own (XDND), saves the
list with Ctrl+S through Qt's
file dialog, exports the frame through the JPEG dialog after moving its
quality slider with keys, and closes the window with Alt+F4 through the
window manager. Then it checks the list file, the JPEG and the settings file
written at close.

A second run, on one sample and with keys only, goes to the last frame from
the View menu, steps back with ",", once more in full screen (F11, Esc), and
exports the frame shown: the JPEG must be that frame as `zyr extract` gives
it, within JPEG error.

Exit status 0 on success, 1 on a failure (with a screenshot of the display),
77 when a tool the test needs is missing.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import xsession  # noqa: E402
from xdnd_source import DragSource  # noqa: E402
from xsession import (ID_FILE_LOOP, ID_NEXT, ID_PREV, ID_SAVE_JPEG, TITLE_SUFFIX,  # noqa: E402
                      PelmoraWindow, XSession)

# Short animations with a name in Japanese: List Loop moves on within seconds,
# and the list file carries multibyte names.
SAMPLES = ("bouncing-ball", "plasma", "カラーバー", "時計")
RECORD_SIZE = 596
NAME_SIZE, FOLDER_SIZE = 64, 512
STORED_RECT = {"T": 60, "B": 620, "R": 900, "L": 100}
STORED_QUALITY = 30
# From 30: Page Up twice, Left once.
QUALITY_KEYS = ("Page_Up", "Page_Up", "Left")
CHOSEN_QUALITY = 49
SETTINGS_KEYS = ["WinLength", "WinFlags", "ShowCmd", "MinPositionX", "MinPositionY",
                 "MaxPositionX", "MaxPositionY", "NormalPositionT", "NormalPositionB",
                 "NormalPositionR", "NormalPositionL", "JpegCompLevel", "JpegSavePath"]

# The baseline luminance table libjpeg scales by the quality.
LUMINANCE = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
             14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
             18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
             49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def step(text):
    print(f"e2e: {text}", flush=True)


# ---- fixtures -------------------------------------------------------------

def make_samples(zyr, folder):
    """The samples, with their sizes and running times from `zyr info`."""
    folder.mkdir()
    info = {}
    for name in SAMPLES:
        path = folder / f"{name}.zyr"
        subprocess.run([zyr, "sample", name, "-o", str(path)], check=True, timeout=60,
                       stdout=subprocess.DEVNULL)
        text = subprocess.run([zyr, "info", str(path)], check=True, timeout=30,
                              capture_output=True, text=True).stdout
        width, height = map(int, re.search(r"size: (\d+) x (\d+)", text).groups())
        seconds = float(re.search(r"total time: ([\d.]+) s", text).group(1))
        info[path.name] = {"size": (width, height), "seconds": seconds}
    return info


def write_settings(config):
    folder = config / "Pelmora"
    folder.mkdir(parents=True)
    lines = ["WinLength=44", "ShowCmd=1"]
    lines += [f"NormalPosition{side}={value}" for side, value in STORED_RECT.items()]
    lines.append(f"JpegCompLevel={STORED_QUALITY}")
    (folder / "Pelmora.ini").write_text("\n".join(lines) + "\n")


def stored_window_rect():
    r = STORED_RECT
    return [r["L"], r["T"], r["R"] - r["L"], r["B"] - r["T"]]


# ---- driving the program ---------------------------------------------------

def title_of(folder, name):
    return f"{folder}/{name}{TITLE_SUFFIX}"


def save_through_dialog(app, path_without_suffix, keys_after_name=()):
    """Types a path into the file dialog in front, optionally more keys, then Enter."""
    dialog = app.wait_dialog()
    app.key("ctrl+a")
    app.type(path_without_suffix)
    if keys_after_name:
        app.key(*keys_after_name)
    app.key("Return")
    app.wait_dialog_closed(dialog)


def drop_on_list(app, paths):
    x, y, width, height = app.ui_map()["panes"]["list"]
    source = DragSource(app.session.env["DISPLAY"])
    try:
        return source.drop(int(app.window), x + width // 2, y + height // 2,
                           [os.fsencode(path) for path in paths])
    finally:
        source.close()


def drive(app, rows, samples, info, work):
    app.wait_shown()
    step("started on several files named on the command line")
    app.wait_rows(rows)
    try:
        xsession.wait_for(lambda: app.ui_map()["window"] == stored_window_rect(), 5,
                          "the window at its stored placement")
    except xsession.WaitTimeout as error:
        raise Failure(f"{error}: it is at {app.ui_map()['window']}") from None
    app.wait_title(title_of(samples, rows[0]))

    step("List Loop moves on to the second row at the end of the first")
    app.wait_title(title_of(samples, rows[1]), timeout=info[rows[0]]["seconds"] + 10)

    step("File Loop, Next, Prev")
    app.click_tool(ID_FILE_LOOP)
    app.click_tool(ID_NEXT)
    app.wait_title(title_of(samples, rows[2]))
    app.click_tool(ID_PREV)
    app.wait_title(title_of(samples, rows[1]))
    playing_since = time.monotonic()
    described = app.described("filler", "プレーヤー")
    check(described == f"{samples}/{rows[1]}", f"the player pane is described as {described!r}")
    colour = [app.slider_value(name) for name in ("赤", "緑", "青")]
    label = app.described("label", "背景色")
    check(label == "".join(f"{int(value):02x}" for value in colour),
          f"colour label {label!r}, sliders {colour}")

    step("delete the third row")
    app.click_row(rows[2])
    app.key("Delete")
    kept = rows[:2] + rows[3:]
    app.wait_rows(kept)

    step("drop the deleted file and a folder on the play list")
    check(drop_on_list(app, [samples / rows[2], work / "dropped"]), "the drop was refused")
    kept += [rows[2], "extra.zyr"]
    app.wait_rows(kept)
    # The delete left no row selected: the first row added selects row 0 and plays it.
    app.wait_title(title_of(samples, rows[0]))
    playing_since = time.monotonic()

    step("save the list (Ctrl+S)")
    app.activate()
    app.key("ctrl+s")
    save_through_dialog(app, str(work / "lists" / "e2e"))

    step("export the frame as JPEG")
    app.click_tool(ID_SAVE_JPEG)
    # Tab twice from the file name: the file type, then the quality slider.
    save_through_dialog(app, str(work / "frames" / "frame"), ("Tab", "Tab", *QUALITY_KEYS))

    step("File Loop keeps the first row playing past its end")
    remaining = playing_since + info[rows[0]]["seconds"] + 1.5 - time.monotonic()
    if remaining > 0:
        time.sleep(remaining)
    check(app.title() == title_of(samples, rows[0]), f"title now {app.title()!r}")

    window = app.ui_map()["window"]
    step("close with Alt+F4")
    status = app.close()
    check(status == 0, f"Pelmora ended with status {status}")
    return kept, rows[0], window


# ---- checking the files ----------------------------------------------------

def text_field(record, start, size, what):
    field = record[start:start + size]
    end = field.find(b"\0")
    check(end >= 0, f"{what}: no NUL in its {size} bytes")
    check(not any(field[end:]), f"{what}: bytes after the NUL are not zero")
    return field[:end].decode("utf-8")


def creation_time(path):
    """Birth time where the file system records one, else the last change."""
    birth = int(subprocess.run(["stat", "-c", "%W", str(path)], capture_output=True, text=True,
                               check=True, timeout=10).stdout)
    return birth if birth > 0 else int(path.stat().st_mtime)


def check_list_file(path, folders, kept):
    check(path.exists(), f"no list file at {path} (the dialog adds .orbl)")
    data = path.read_bytes()
    check(len(data) == RECORD_SIZE * len(kept), f"list file of {len(data)} bytes for {len(kept)} rows")
    colours = set()
    for index, name in enumerate(kept):
        record = data[index * RECORD_SIZE:(index + 1) * RECORD_SIZE]
        what = f"record {index}"
        check(text_field(record, 0, NAME_SIZE, what + " name") == name, f"{what}: name is not {name}")
        folder = text_field(record, NAME_SIZE, FOLDER_SIZE, what + " folder")
        check(folder == f"{folders[name]}/", f"{what}: folder {folder!r}")
        date, clock, red, green, blue = struct.unpack_from("<5i", record, NAME_SIZE + FOLDER_SIZE)
        made = time.strftime("%Y%m%d %H%M%S", time.localtime(creation_time(folders[name] / name)))
        check(f"{date:08d} {clock:06d}" == made, f"{what}: date {date} {clock:06d}, file made {made}")
        check(all(0 <= c <= 255 for c in (red, green, blue)), f"{what}: colour {red},{green},{blue}")
        colours.add((red, green, blue))
    check(len(colours) == 1, f"rows added together differ in colour: {colours}")


def scaled_table(quality):
    scale = 5000 // quality if quality < 50 else 200 - quality * 2
    return [min(max((value * scale + 50) // 100, 1), 255) for value in LUMINANCE]


def luminance_table(jpeg):
    """The first quantisation table (id 0) of a baseline JPEG, in file order."""
    at = 2
    while at + 4 <= len(jpeg):
        marker, length = jpeg[at + 1], struct.unpack_from(">H", jpeg, at + 2)[0]
        if marker == 0xDB:
            segment = jpeg[at + 4:at + 2 + length]
            while segment:
                precision_and_id = segment[0]
                if precision_and_id == 0:
                    return list(segment[1:65])
                segment = segment[1 + (128 if precision_and_id >> 4 else 64):]
        at += 2 + length
    return None


def check_jpeg(path, size):
    check(path.exists(), f"no JPEG at {path} (the dialog adds .jpg)")
    decoded = subprocess.run(["djpeg", "-pnm", str(path)], capture_output=True, timeout=30)
    check(decoded.returncode == 0, f"djpeg cannot decode {path}: {decoded.stderr.decode()}")
    header = decoded.stdout.split(maxsplit=3)
    check(header[0] == b"P6" and (int(header[1]), int(header[2])) == size,
          f"decoded {header[:3]}, the animation is {size[0]} x {size[1]}")
    table = luminance_table(path.read_bytes())
    # Order aside (the file keeps zigzag order), the values show the quality used.
    check(table is not None and sorted(table) == sorted(scaled_table(CHOSEN_QUALITY)),
          f"quantisation table is not that of quality {CHOSEN_QUALITY}")


def check_settings(path, jpeg, window):
    check(path.exists(), f"no settings file at {path}")
    lines = path.read_text().splitlines()
    values = dict(line.split("=", 1) for line in lines)
    check([line.split("=", 1)[0] for line in lines] == SETTINGS_KEYS,
          f"settings keys {list(values)}")
    expected = {"WinLength": "44", "WinFlags": "0", "ShowCmd": "1",
                "MinPositionX": "-1", "MinPositionY": "-1", "MaxPositionX": "-1", "MaxPositionY": "-1",
                "JpegCompLevel": str(CHOSEN_QUALITY), "JpegSavePath": str(jpeg)}
    expected.update({f"NormalPosition{side}": str(value) for side, value in STORED_RECT.items()})
    wrong = {key: (values.get(key), value) for key, value in expected.items() if values.get(key) != value}
    check(not wrong, f"settings (written, expected): {wrong}")
    check(window == stored_window_rect(), f"window was at {window} when closed")


# ---- frame steps -------------------------------------------------------------

STEP_SAMPLE = "bouncing-ball"  # one key frame: steps back decode from it across delta frames
STEPPED_FRAME = 115            # End (119), three steps back, one more in full screen


def png_rgb(path):
    """Width, height and the RGB bytes of an 8-bit RGBA PNG, as `zyr extract` writes it."""
    data = path.read_bytes()
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour = header
    check(depth == 8 and colour == 6, f"{path}: PNG of depth {depth}, colour type {colour}")
    raw, stride, rows, previous = zlib.decompress(b"".join(chunks)), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    rgba = b"".join(rows)
    return width, height, bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


def jpeg_rgb(path):
    decoded = subprocess.run(["djpeg", "-pnm", str(path)], capture_output=True, timeout=30, check=True).stdout
    magic, width, height, _, pixels = decoded.split(maxsplit=4)
    check(magic == b"P6", f"djpeg gave {magic!r}")
    return int(width), int(height), pixels


def mean_square_error(a, b):
    return sum((x - y) * (x - y) for x, y in zip(a, b)) / len(a)


def check_stepped_jpeg(zyr, sample, jpeg, frame, folder):
    """The JPEG is `frame` within JPEG error, and nearer to it than to the frames beside it."""
    check(jpeg.exists(), f"no JPEG at {jpeg}")
    width, height, saved = jpeg_rgb(jpeg)
    errors = {}
    for number in (frame - 1, frame, frame + 1):
        png = folder / f"frame-{number}.png"
        subprocess.run([zyr, "extract", str(sample), str(number), "-o", str(png)], check=True, timeout=60,
                       stdout=subprocess.DEVNULL)
        size_w, size_h, pixels = png_rgb(png)
        check((size_w, size_h) == (width, height), f"JPEG {width} x {height}, frame {size_w} x {size_h}")
        errors[number] = mean_square_error(saved, pixels)
    step(f"JPEG against frames {frame - 1}, {frame}, {frame + 1}: mean square error "
         + ", ".join(f"{errors[n]:.1f}" for n in sorted(errors)))
    check(errors[frame] < 60, f"JPEG differs from frame {frame} beyond JPEG error: {errors[frame]:.1f}")
    check(errors[frame] < min(errors[frame - 1], errors[frame + 1]), f"JPEG is not frame {frame}: {errors}")


def step_frames_and_export(session, args, work, shots):
    """Keys only: to the last frame from the View menu, back with ",", one more
    step in full screen (F11, Esc), then the JPEG export of that frame. In the
    session of the first run: the accessibility interface stays on its bus."""
    folder = work / "steps"
    folder.mkdir()
    sample = folder / f"{STEP_SAMPLE}.zyr"
    subprocess.run([args.zyr, "sample", STEP_SAMPLE, "-o", str(sample)], check=True, timeout=60,
                   stdout=subprocess.DEVNULL)
    env = {"XDG_CONFIG_HOME": str(folder / "config"), "QT_QPA_PLATFORM": "xcb", "LC_ALL": "C.UTF-8"}
    with open(folder / "pelmora.log", "w") as log, \
            PelmoraWindow(session, args.pelmora, [str(sample)], env=env, log=log) as app:
        try:
            app.wait_shown()
            app.wait_title(title_of(folder, sample.name))
            step("frame steps: the last frame from the View menu (Alt+V, E), then , three times")
            app.activate()
            app.key("alt+v")
            time.sleep(0.5)  # the menu opens before its item's letter
            app.key("e")
            time.sleep(0.3)
            app.key("comma", "comma", "comma")
            step("full screen (F11), one more step back, Esc")
            app.key("F11")
            screen = session.screen.split("x")[:2]
            xsession.wait_for(lambda: f"Geometry: {screen[0]}x{screen[1]}" in session.output(
                "xdotool", "getactivewindow", "getwindowgeometry"), 10, "a full-screen window")
            app.key("comma")
            app.key("Escape")
            xsession.wait_for(lambda: session.active_window() == app.window, 10, "the main window again")
            step("export the frame shown")
            app.click_tool(ID_SAVE_JPEG)
            save_through_dialog(app, str(folder / "stepped"))
            check(app.close() == 0, "Pelmora did not end cleanly")
        except BaseException:
            session.screenshot(shots / f"e2e-steps-failure-{time.strftime('%Y%m%d-%H%M%S')}.png")
            raise
    check_stepped_jpeg(args.zyr, sample, folder / "stepped.jpg", STEPPED_FRAME, folder)


# ---- main --------------------------------------------------------------------

def run(args, work, shots):
    samples = work / "samples"
    info = make_samples(args.zyr, samples)
    config = work / "config"
    write_settings(config)
    for folder in ("lists", "frames", "dropped"):
        (work / folder).mkdir()
    shutil.copyfile(samples / f"{SAMPLES[0]}.zyr", work / "dropped" / "extra.zyr")
    # Named one by one, in an order of the test's own: the rows follow it.
    rows = sorted(info, reverse=True)
    folders = {name: samples for name in rows}
    folders["extra.zyr"] = work / "dropped"
    env = {"XDG_CONFIG_HOME": str(config), "QT_QPA_PLATFORM": "xcb", "LC_ALL": "C.UTF-8"}
    with XSession() as session:
        with open(work / "pelmora.log", "w") as log, \
                PelmoraWindow(session, args.pelmora, [str(samples / name) for name in rows],
                              env=env, log=log) as app:
            try:
                kept, shown, window = drive(app, rows, samples, info, work)
            except BaseException:
                shot = shots / f"e2e-failure-{time.strftime('%Y%m%d-%H%M%S')}.png"
                session.screenshot(shot)
                print(f"e2e: screenshot of the display at the failure: {shot}", flush=True)
                raise
        step_frames_and_export(session, args, work, shots)
    step("check the list file, the JPEG and the settings file")
    check_list_file(work / "lists" / "e2e.orbl", folders, kept)
    check_jpeg(work / "frames" / "frame.jpg", info[shown]["size"])
    check_settings(config / "Pelmora" / "Pelmora.ini", work / "frames" / "frame.jpg", window)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pelmora", required=True)
    parser.add_argument("--zyr", required=True)
    parser.add_argument("--shots", default=".", help="folder for the screenshot of a failure")
    args = parser.parse_args()
    missing = xsession.missing_tools(extra=("djpeg",))
    if missing:
        print(f"e2e: skipped, missing {' '.join(missing)} (scripts/bootstrap.sh installs them)")
        return 77
    shots = Path(args.shots).resolve()
    shots.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="pelmora-e2e-") as temp:
        try:
            run(args, Path(temp).resolve(), shots)
        except (Failure, xsession.WaitTimeout, RuntimeError) as error:
            print(f"e2e: FAILED: {error}", flush=True)
            log = Path(temp) / "pelmora.log"
            if log.exists() and log.read_text().strip():
                print("e2e: Pelmora's output:\n" + log.read_text(), flush=True)
            return 1
        except Exception:
            traceback.print_exc()
            return 1
    print(f"e2e: passed in {time.monotonic() - started:.1f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
