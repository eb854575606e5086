"""Drives the real Pelmora in a virtual X display the way a user would.

XSession starts its own Xvfb (the server picks a free display number and
reports it through -displayfd) and openbox, so focus, window activation and
Alt+F4 behave as on a desktop. PelmoraWindow starts the program in it, finds
its main window, and sends real input events with xdotool. Toolbar buttons
and play-list rows are located through the map the program writes when
PELMORA_UI_MAP names a file (src/app/UiMapProbe.h).

Every wait is bounded: it polls a condition and raises WaitTimeout with what
it waited for.
"""

import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# Command ids of the toolbar buttons (src/app/CommandIds.h).
ID_FILE_SAVE = 57603
ID_PLAY = 32771
ID_PREV = 32774
ID_NEXT = 32776
ID_DELETE_FROM_LIST = 32780
ID_SAVE_JPEG = 32781
ID_FILE_NOT_LOOP = 32800
ID_FILE_LOOP = 32801
ID_LIST_LOOP = 32803

TITLE_SUFFIX = " - Pelmora"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "import")


class WaitTimeout(Exception):
    pass


def missing_tools(extra=()):
    return [tool for tool in (*TOOLS, *extra) if shutil.which(tool) is None]


def wait_for(condition, timeout, what, interval=0.1):
    """Polls condition() until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WaitTimeout(f"waited {timeout:g} s for {what}")
        time.sleep(interval)


class XSession:
    """A private X display with a window manager; ends both on exit."""

    def __init__(self, screen="1280x800x24"):
        self.screen = screen
        self.env = dict(os.environ)
        self._processes = []
        self._runtime = None

    def __enter__(self):
        try:
            self._start_server()
            self._start_window_manager()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            stop(process)
        if self._runtime:
            shutil.rmtree(self._runtime, ignore_errors=True)
        return False

    def _start_server(self):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(server)
        with os.fdopen(read_end) as numbers:
            ready, _, _ = select.select([numbers], [], [], 20)
            display = numbers.readline().strip() if ready else ""
        if not display:
            raise WaitTimeout("waited 20 s for the X server to start")
        self.env["DISPLAY"] = ":" + display
        self.env.pop("WAYLAND_DISPLAY", None)
        self._runtime = tempfile.mkdtemp(prefix="pelmora-xdg-runtime-")
        self.env["XDG_RUNTIME_DIR"] = self._runtime

    def _start_window_manager(self):
        self._processes.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # A window mapped while the manager is still starting can stay
        # unmanaged: wait until it announces itself on the root window.
        wait_for(lambda: "window id" in self.output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                 20, "the window manager")

    def output(self, *command, timeout=10):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        return result.stdout.strip()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=15,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def active_window(self):
        return self.output("xdotool", "getactivewindow")

    def window_name(self, window):
        return self.output("xdotool", "getwindowname", window)

    def screenshot(self, path, window="root", frame=False):
        """The whole display, or one window (with the manager's frame if asked)."""
        options = ["-frame"] if frame else []
        subprocess.run(["import", *options, "-window", str(window), str(path)], env=self.env,
                       check=True, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path


def stop(process, grace=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(grace)


class PelmoraWindow:
    """The running program and its main window inside an XSession."""

    def __init__(self, session, app, args=(), env=None, log=None):
        self.session = session
        self._map_dir = tempfile.mkdtemp(prefix="pelmora-ui-map-")
        self.map_path = os.path.join(self._map_dir, "map.json")
        full_env = dict(session.env, PELMORA_UI_MAP=self.map_path, **(env or {}))
        self.process = subprocess.Popen([app, *args], env=full_env, stdout=log,
                                        stderr=subprocess.STDOUT if log else None)
        self.window = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        stop(self.process)
        shutil.rmtree(self._map_dir, ignore_errors=True)
        return False

    def wait_shown(self, timeout=30):
        def main_window():
            if self.process.poll() is not None:
                raise RuntimeError(f"Pelmora ended with status {self.process.returncode}")
            found = self.session.output("xdotool", "search", "--onlyvisible", "--pid",
                                        str(self.process.pid), "--name", TITLE_SUFFIX)
            return found.split()[0] if found else None
        self.window = wait_for(main_window, timeout, "Pelmora's main window")
        wait_for(self.ui_map, timeout, "the window's map of its controls")
        return self.window

    def ui_map(self):
        try:
            with open(self.map_path, encoding="utf-8") as file:
                return json.load(file)
        except (OSError, ValueError):
            return None

    def title(self):
        return self.session.window_name(self.window)

    def wait_title(self, expected, timeout=15):
        try:
            return wait_for(lambda: self.title() == expected, timeout, f"the title {expected!r}")
        except WaitTimeout as error:
            raise WaitTimeout(f"{error}; it is {self.title()!r}") from None

    def activate(self):
        self.session.xdotool("windowactivate", "--sync", self.window)

    def click_at(self, rect):
        x, y, width, height = rect
        self.session.xdotool("mousemove", "--sync", x + width // 2, y + height // 2)
        self.session.xdotool("click", "1")

    def tool_rect(self, command_id, timeout=10):
        return wait_for(lambda: (self.ui_map() or {}).get("toolbar", {}).get(str(command_id)),
                        timeout, f"toolbar button {command_id}")

    def click_tool(self, command_id):
        self.activate()
        self.click_at(self.tool_rect(command_id))

    def rows(self):
        return [row["text"] for row in (self.ui_map() or {}).get("rows", [])]

    def wait_rows(self, expected, timeout=30):
        try:
            return wait_for(lambda: self.rows() == expected, timeout, f"the rows {expected}")
        except WaitTimeout as error:
            raise WaitTimeout(f"{error}; they are {self.rows()}") from None

    def click_row(self, text):
        self.activate()
        rows = {row["text"]: row["rect"] for row in self.ui_map()["rows"]}
        self.click_at(rows[text])

    def key(self, *keys):
        """Keys to whichever window has the focus, as typed on a keyboard."""
        self.session.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.session.xdotool("type", "--delay", "20", text)

    def wait_dialog(self, timeout=15):
        """The window that became active in front of the main window."""
        def dialog():
            active = self.session.active_window()
            return active if active and active != self.window else None
        return wait_for(dialog, timeout, "a dialog in front of the main window")

    def wait_dialog_closed(self, dialog, timeout=15):
        wait_for(lambda: dialog not in self.session.output(
            "xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).split(),
            timeout, "the dialog to close")

    def close(self, timeout=20):
        """Alt+F4 through the window manager; returns the exit status."""
        self.activate()
        self.key("alt+F4")
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired as error:
            raise WaitTimeout(f"waited {timeout} s for Pelmora to end after Alt+F4") from error
