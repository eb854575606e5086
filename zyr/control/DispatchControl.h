#pragma once

#include <QVariant>
#include <QWidget>

namespace zyr {

// A control a host drives only by dispatch identifier. Arguments and results
// travel as QVariants: strings as QString, 16- and 32-bit integers as qint16
// and qint32, pointers as void*. An unknown identifier or unfitting
// arguments give an invalid QVariant and do nothing.
class DispatchControl : public QWidget {
  Q_OBJECT

 public:
  explicit DispatchControl(QWidget* parent = nullptr) : QWidget(parent) {}
  virtual QVariant invoke(int dispid, const QVariantList& args) = 0;

 signals:
  // The animation played has just reached its end (never while looping).
  void playbackFinished();
};

}  // namespace zyr
