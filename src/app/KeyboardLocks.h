#pragma once

// State of the keyboard's lock indicators as the windowing system reports it.
struct KeyboardLocks {
  bool known = false;  // false when the windowing system does not tell
  bool kana = false;
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// Reads the indicators through XKB when the application runs on X11.
KeyboardLocks readKeyboardLocks();
