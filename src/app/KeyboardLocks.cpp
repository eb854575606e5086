/*
 * Reads the lock indicators through XKB named indicators when the application has an X11 display.
 * Otherwise every field stays false, with known false.
 */
#include "app/KeyboardLocks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

bool namedIndicatorOn(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, True);
  // With only_if_exists set to True, a name the server does not know gives None, and the indicator
  // counts as off.
  if (atom == None) return false;
  Bool on = False;
  if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
  return on == True;
}

}  // namespace

KeyboardLocks readKeyboardLocks() {
  KeyboardLocks locks;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return locks;
  locks.known = true;
  locks.kana = namedIndicatorOn(display, "Kana");
  locks.caps = namedIndicatorOn(display, "Caps Lock");
  locks.num = namedIndicatorOn(display, "Num Lock");
  locks.scroll = namedIndicatorOn(display, "Scroll Lock");
  return locks;
}
