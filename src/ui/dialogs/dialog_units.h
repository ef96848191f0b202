// Sizes in dialog units, as the dialog templates give them: a horizontal unit
// is a quarter of the dialog font's average character width, a vertical unit
// an eighth of its height. Every small dialog of the listing uses the
// program's dialog font. Interface thread.
#pragma once

#include <QFont>
#include <QSize>

namespace kv::ui {

// The program's dialog font ("MS Sans Serif" 8 points, or what stands in for it).
QFont DialogFont();
QSize DialogUnits(const QFont& font, int x, int y);

}  // namespace kv::ui
