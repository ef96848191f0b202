// The lamp: a small round light drawn in a colour, used on the file tabs and
// in the status bar. Drawn by us at the size asked for, once per colour and
// size. Interface thread.
#pragma once

#include <QColor>
#include <QIcon>

namespace kv::ui {

inline constexpr int kLampSize = 12;

QIcon LampIcon(const QColor& color, int size = kLampSize);

}  // namespace kv::ui
