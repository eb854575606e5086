#pragma once

#include <QRgb>
#include <cstdint>

class QPalette;

// Colour arithmetic of the colour slider. Each works on red, green and blue
// separately; results are opaque.

// v + amount where that stays within 255, else v unchanged (never clamped).
QRgb Lighten(QRgb color, std::uint8_t amount);
// v - amount where v >= amount, else v unchanged.
QRgb Darken(QRgb color, std::uint8_t amount);
// (a + b) / 2 rounded down.
QRgb MeanColor(QRgb first, QRgb second);

// The step between a slider's shades.
constexpr std::uint8_t SHADE_STEP = 51;

// The system colours the slider draws with.
struct SystemColors {
  QRgb buttonFace = 0;     // QPalette::Button
  QRgb shadow = 0;         // QPalette::Dark
  QRgb darkShadow = 0;     // QPalette::Shadow
  QRgb highlightEdge = 0;  // QPalette::Light
  QRgb window = 0;         // QPalette::Base
  QRgb windowFrame = 0;    // QPalette::WindowText
  QRgb highlight = 0;      // QPalette::Highlight
};
SystemColors SystemColorsOf(const QPalette& palette);

// The shades a slider derives from its base colour and the system colours.
struct SliderShades {
  QRgb base = 0;
  QRgb light1 = 0;
  QRgb light2 = 0;
  QRgb dark1 = 0;
  QRgb dark2 = 0;
  QRgb channelFrame = 0;
  QRgb channelShade = 0;
  QRgb channelLight = 0;
};
SliderShades ComputeColors(QRgb base, const SystemColors& system);
