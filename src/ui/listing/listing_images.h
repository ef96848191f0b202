// The small images of the listing, painted by the program at first use: the
// bookmark flag in any colour, the three reference-count images, and the
// clip marks that tell a text continues beyond its zone. Interface thread
// (pixmaps belong to the GUI thread).
#pragma once

#include <QColor>
#include <QPixmap>
#include <QVector>

namespace kv::ui {

// The bookmark flag (multi_color_icon.h) at side × side pixels, in colour.
QPixmap FlagImage(int side, QColor color);
// Reference counts: 0 one reference, 1 a few (2 to 7), 2 many (8 or more).
const QVector<QPixmap>& RefersImages();
// Five pixels wide: a left- or right-pointing triangle.
const QPixmap& ClipMark(bool right);

}  // namespace kv::ui
