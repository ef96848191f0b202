// The lamp of the file tabs and the status bar: the shared recolourable lamp
// (multi_color_icon.h) as an icon for the widgets that take one. Interface
// thread.
#pragma once

#include <QColor>
#include <QIcon>

#include "ui/multi_color_icon.h"

namespace kv::ui {

// The lamp in color, kLampSize pixels square.
QIcon LampIcon(const QColor& color);

}  // namespace kv::ui
