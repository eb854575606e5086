/*
 * Derives the colour slider's shades from its base colour and the palette. Lighten and Darken move
 * each channel by a step only when the result stays within 0 to 255, and MeanColor averages two
 * colours. ComputeColors chains these into two lighter and two darker shades and takes the channel
 * colours from system roles.
 */
#include "player/SliderColors.h"

#include <QPalette>

namespace {

template <typename Step>
QRgb eachComponent(QRgb color, Step step) {
  return qRgb(step(qRed(color)), step(qGreen(color)), step(qBlue(color)));
}

}  // namespace

QRgb Lighten(QRgb color, std::uint8_t amount) {
  // With step 51, a channel at 220 stays 220 because 271 would pass 255, so one light shade may
  // change only some channels.
  return eachComponent(color, [amount](int v) { return v + amount <= 255 ? v + amount : v; });
}

QRgb Darken(QRgb color, std::uint8_t amount) {
  return eachComponent(color, [amount](int v) { return v >= amount ? v - amount : v; });
}

QRgb MeanColor(QRgb first, QRgb second) {
  return qRgb((qRed(first) + qRed(second)) / 2, (qGreen(first) + qGreen(second)) / 2,
              (qBlue(first) + qBlue(second)) / 2);
}

SystemColors SystemColorsOf(const QPalette& palette) {
  auto rgb = [&palette](QPalette::ColorRole role) { return palette.color(role).rgb(); };
  return {rgb(QPalette::Button),   rgb(QPalette::Dark), rgb(QPalette::Shadow),
          rgb(QPalette::Light),    rgb(QPalette::Base), rgb(QPalette::WindowText),
          rgb(QPalette::Highlight)};
}

SliderShades ComputeColors(QRgb base, const SystemColors& system) {
  SliderShades shades;
  // Rebuilding the colour with qRgb drops the alpha of base, so every shade starts opaque.
  shades.base = qRgb(qRed(base), qGreen(base), qBlue(base));
  shades.light1 = Lighten(shades.base, SHADE_STEP);
  shades.light2 = Lighten(shades.light1, SHADE_STEP);
  shades.dark1 = Darken(shades.base, SHADE_STEP);
  shades.dark2 = Darken(shades.dark1, SHADE_STEP);
  shades.channelLight = system.highlightEdge;
  shades.channelShade = MeanColor(system.buttonFace, system.shadow);
  shades.channelFrame = MeanColor(system.shadow, system.darkShadow);
  return shades;
}
