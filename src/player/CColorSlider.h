#pragma once

#include <QSlider>

#include "player/SliderColors.h"
#include "player/TrackbarGeometry.h"

class QStyleOptionSlider;

// A slider that draws its own thumb and channel in shades of one base
// colour, so each slider of the colour bar shows the component it sets.
// Range, keys, mouse and focus are the standard slider's.
class CColorSlider : public QSlider {
  Q_OBJECT

 public:
  explicit CColorSlider(QWidget* parent = nullptr);

  // The thumb's colour; the shades follow and the slider is redrawn at once.
  void SetBaseColor(QRgb color);
  QRgb baseColor() const { return m_crBase; }
  const SliderShades& shades() const { return m_shades; }

  // The selection range the channel shows (none while start >= end).
  void SetSelection(int start, int end);

  // Where thumb, travel and channel lie for the slider's current state.
  TrackbarParts parts() const;
  static TrackbarParts PartsOf(const QStyleOptionSlider& option);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ComputeColors();
  void DrawFocus(QPainter& painter, const QStyleOptionSlider& option);

  QRgb m_crSelection;
  QRgb m_crChannel;
  QRgb m_crBase;
  SliderShades m_shades;
  int m_selectionStart = 0;
  int m_selectionEnd = 0;
};
