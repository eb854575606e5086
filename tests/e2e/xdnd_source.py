"""A drag source in the test's own X connection: drops a list of files on a
window through the XDND protocol, as a file manager does.

The source window owns the XdndSelection and announces text/uri-list; the
target asks for the data when the drop comes, and says when it is done.
"""

import time
from urllib.parse import quote

from Xlib import X, Xatom, display
from Xlib.protocol import event

XDND_VERSION = 5


def uri_list(paths):
    """file:// URIs, every byte of a name outside the safe set percent-encoded."""
    return b"".join(b"file://" + quote(bytes(path), safe="/").encode() + b"\r\n" for path in paths)


class DragSource:
    def __init__(self, display_name):
        self.d = display.Display(display_name)
        self.screen = self.d.screen()
        self.window = self.screen.root.create_window(0, 0, 1, 1, 0, self.screen.root_depth,
                                                     event_mask=X.PropertyChangeMask)
        self.atom = lambda name: self.d.intern_atom(name)

    def close(self):
        self.window.destroy()
        self.d.close()

    def _send(self, target, name, data):
        message = event.ClientMessage(window=target, client_type=self.atom(name),
                                      data=(32, (self.window.id, *data)))
        target.send_event(message, event_mask=0)
        self.d.flush()

    def _next_message(self, names, timeout):
        """Answers selection requests while waiting for one of the client messages."""
        wanted = {self.atom(name): name for name in names}
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.d.pending_events():
                time.sleep(0.01)
                continue
            ev = self.d.next_event()
            if ev.type == X.SelectionRequest:
                self._answer(ev)
            elif ev.type == X.ClientMessage and ev.client_type in wanted:
                return wanted[ev.client_type], ev.data[1]  # the five 32-bit fields
        raise TimeoutError(f"no {' or '.join(names)} from the drop target in {timeout} s")

    def _answer(self, request):
        uri_atom = self.atom("text/uri-list")
        prop = request.property or request.target
        if request.target == uri_atom:
            request.requestor.change_property(prop, uri_atom, 8, self._data)
        elif request.target == self.atom("TARGETS"):
            request.requestor.change_property(prop, Xatom.ATOM, 32, [uri_atom])
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify)
        self.d.flush()

    def drop(self, target_id, x, y, paths, timeout=10):
        """Drags `paths` (bytes) onto the window at root coordinates (x, y) and
        drops them; True when the target accepted and finished the drop."""
        self._data = uri_list(paths)
        target = self.d.create_resource_object("window", target_id)
        self.window.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        self._send(target, "XdndEnter", (XDND_VERSION << 24, self.atom("text/uri-list"), 0, 0))
        self._send(target, "XdndPosition", (0, (x << 16) | y, X.CurrentTime,
                                            self.atom("XdndActionCopy")))
        _, status = self._next_message(["XdndStatus"], timeout)
        if not status[1] & 1:
            self._send(target, "XdndLeave", (0, 0, 0, 0))
            return False
        self._send(target, "XdndDrop", (0, X.CurrentTime, 0, 0))
        _, finished = self._next_message(["XdndFinished"], timeout)
        return bool(finished[1] & 1)
