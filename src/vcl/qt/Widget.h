#pragma once

// The Qt widget that shows a control, for code that works with Qt directly (tests, say).

#include "Vcl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace vcl::qt {

QWidget* widget(const TControl* control);
QLabel* widget(const TLabel* label);
QRadioButton* widget(const TRadioButton* button);
QPushButton* widget(const TButton* button);
QAbstractButton* widget(const TSpeedButton* button);

// The control a widget shows, or null for one that shows none.
TControl* control(const QWidget* widget);

} // namespace vcl::qt
