#pragma once

#include <cstdint>

// The main window's placement as the settings file stores it: the fields of
// the classic placement record, with its 44-byte length.
struct WindowPlacement {
  static constexpr std::int32_t kLength = 44;
  static constexpr std::int32_t kShowNormal = 1;
  static constexpr std::int32_t kShowMinimized = 2;
  static constexpr std::int32_t kShowMaximized = 3;

  struct Point {
    std::int32_t x = -1;
    std::int32_t y = -1;
  };
  struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
  };

  std::int32_t length = kLength;
  std::int32_t flags = 0;
  std::int32_t showCmd = kShowNormal;
  Point ptMinPosition;
  Point ptMaxPosition;
  Rect rcNormalPosition;
};
