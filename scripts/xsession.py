"""Drives the real Pelmora in a virtual X display the way a user would.

XSession starts its own Xvfb (the server picks a free display number and
reports it through -displayfd), openbox, so focus, window activation and
Alt+F4 behave as on a desktop, and a D-Bus session bus of its own with the
accessibility bus (at-spi2-core) on it. PelmoraWindow starts the program in
it, finds its main window, and sends real input events with xdotool.
Toolbar buttons, panes and play-list rows are found as a screen reader finds
them: by their names through the accessibility interface (AT-SPI, pyatspi).

Every wait is bounded: it polls a condition and raises WaitTimeout with what
it waited for.
"""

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
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "import", "dbus-daemon", "dbus-send")
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The names a screen reader reads for the toolbar buttons; the file commands
# carry their menu text, "新規作成(N)\tCtrl+N" and the like.
TOOL_NAMES = {57600: "新規作成", 57601: "開く", ID_FILE_SAVE: "上書き保存",
              32778: "リストに追加", ID_DELETE_FROM_LIST: "リストから削除",
              ID_FILE_NOT_LOOP: "File Not Loop", ID_FILE_LOOP: "File Loop",
              ID_LIST_LOOP: "List Loop", 32775: "Rewind", ID_PLAY: "Play", 32773: "Pause",
              ID_PREV: "前のアニメを表示", ID_NEXT: "次のアニメを表示",
              ID_SAVE_JPEG: "JPEGファイルに保存"}
ID_COLOR, ID_SIZE_DISPLAY = 32782, 32805


class WaitTimeout(Exception):
    pass


def missing_tools(extra=()):
    missing = [tool for tool in (*TOOLS, *extra) if shutil.which(tool) is None]
    if not os.access(AT_SPI_LAUNCHER, os.X_OK):
        missing.append(AT_SPI_LAUNCHER)
    try:
        import pyatspi  # noqa: F401  (imported for use once the buses run)
        import Xlib  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi python3-xlib")
    return missing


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
            self._start_accessibility_bus()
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

    def _start_accessibility_bus(self):
        """A session bus of our own, and the accessibility bus the launcher
        announces on it; the registry starts when the program first asks."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self._processes.append(bus)
        ready, _, _ = select.select([bus.stdout], [], [], 20)
        address = bus.stdout.readline().strip() if ready else ""
        if not address:
            raise WaitTimeout("waited 20 s for the D-Bus session bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._processes.append(subprocess.Popen(
            [AT_SPI_LAUNCHER, "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # pyatspi finds the buses through this process's own environment.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        wait_for(lambda: "org.a11y.Bus" in self.output(
            "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"), 20, "the accessibility bus")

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
        full_env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(env or {}))
        self.process = subprocess.Popen([app, *args], env=full_env, stdout=log,
                                        stderr=subprocess.STDOUT if log else None)
        self.window = None
        self._frame = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        stop(self.process)
        return False

    def wait_shown(self, timeout=30):
        def main_window():
            if self.process.poll() is not None:
                raise RuntimeError(f"Pelmora ended with status {self.process.returncode}")
            found = self.session.output("xdotool", "search", "--onlyvisible", "--pid",
                                        str(self.process.pid), "--name", TITLE_SUFFIX)
            return found.split()[0] if found else None
        self.window = wait_for(main_window, timeout, "Pelmora's main window")
        self._frame = wait_for(self._accessible_frame, timeout,
                               "Pelmora's window through the accessibility interface")
        wait_for(self.ui_map, timeout, "the window's controls through the accessibility interface")
        return self.window

    def _accessible_frame(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is None or app.get_process_id() != self.process.pid:
                    continue
                for child in app:
                    if child.getRole() == pyatspi.ROLE_FRAME:
                        return child
            except Exception:  # an application going away meanwhile
                continue
        return None

    def find(self, role, name, within=None):
        """The first accessible object of a role with a name, or None."""
        import pyatspi
        root = within or self._frame
        return pyatspi.findDescendant(
            root, lambda node: node is not None and node.getRoleName() == role and node.name == name)

    @staticmethod
    def extents(node):
        import pyatspi
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [box.x, box.y, box.width, box.height]

    def ui_map(self):
        """What a screen reader sees of the window: its rectangle, the panes,
        the toolbar items by command id, and the play list's rows."""
        if self._frame is None:
            return None
        try:
            self._frame.clearCache()
            toolbar = self.find("tool bar", "ﾂｰﾙ ﾊﾞｰ")
            tools = {}
            for item in toolbar:
                for command, name in TOOL_NAMES.items():
                    if item.name == name or item.name.startswith(name + "("):
                        tools[str(command)] = self.extents(item)
            for command, role, name in ((ID_COLOR, "slider", "赤"),
                                        (ID_SIZE_DISPLAY, "label", "プレーヤーのサイズ")):
                slot = self.find(role, name, toolbar).parent.parent
                tools[str(command)] = self.extents(slot)
            tree, play_list = self.find("tree", "フォルダ"), self.find("tree", "プレイリスト")
            return {"window": self.extents(self._frame),
                    "panes": {"tree": self.extents(tree.parent),
                              "list": self.extents(play_list.parent),
                              "player": self.extents(self.find("filler", "プレーヤー"))},
                    "toolbar": tools,
                    "rows": self._rows(play_list)}
        except Exception:  # the window changing while it is read: read again
            return None

    def _rows(self, play_list):
        children = list(play_list)
        columns = sum(1 for child in children if child.getRoleName() == "table column header")
        cells = [child for child in children if child.getRoleName() == "table cell"]
        return [{"row": index, "text": cell.name, "rect": self.extents(cell)}
                for index, cell in enumerate(cells[::columns])]

    def described(self, role, name):
        """The description a screen reader reads with a named control."""
        self._frame.clearCache()
        node = self.find(role, name)
        return node.description if node is not None else None

    def slider_value(self, name):
        self._frame.clearCache()
        return self.find("slider", name).queryValue().currentValue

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
