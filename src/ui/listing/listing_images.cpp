/*
 * Paints the listing's small pixmaps in code: a recoloured bookmark flag, three reference-count
 * images, and left and right clip-mark triangles. The reference images and clip marks are
 * function-local statics, built on the first call and returned by reference for the rest of the
 * run, while FlagImage builds a new pixmap on each call.
 */
#include "ui/listing/listing_images.h"

#include <QPainter>
#include <QPolygon>
#include <QTransform>

#include "ui/multi_color_icon.h"

namespace kv::ui {
namespace {

QPixmap Transparent(int width, int height) {
  QPixmap image(width, height);
  // The pixmap is filled transparent before drawing, so only the painted strokes show.
  image.fill(Qt::transparent);
  return image;
}

// An arrow pointing left from a dot: the more arrows, the more references.
QPixmap RefersImage(int arrows) {
  QPixmap image = Transparent(12, 12);
  QPainter painter(&image);
  const QColor ink(0, 0, 160);
  painter.setPen(ink);
  for (int i = 0; i < arrows; ++i) {
    // Stacks the arrows 3 pixels apart around y 6. One arrow lands at 6, two at 4 and 7, three at
    // 3, 6 and 9.
    const int y = 6 + (i - (arrows - 1)) * 3 + (arrows - 1) * 3 / 2;
    painter.drawLine(3, y, 10, y);
    painter.drawLine(3, y, 5, y - 2);
    painter.drawLine(3, y, 5, y + 2);
  }
  // The 2×2 dot the arrows point away from, at x 0 to 1, y 5 to 6.
  painter.fillRect(0, 5, 2, 2, ink);
  return image;
}

}  // namespace

QPixmap FlagImage(int side, QColor color) {
  // The shared flag's drawing at any size, recoloured by the same rule.
  const QPixmap base = ImageResource("IMAGE_REDFLAG", side);
  // The flag resource at side pixels goes to RecolorExact with pure red and the requested colour.
  return QPixmap::fromImage(RecolorExact(base.toImage(), QColor(255, 0, 0), color));
}

const QVector<QPixmap>& RefersImages() {
  // Index 0 holds one arrow, 1 holds two and 2 holds three, matching ZoneRefers::ImageOf.
  static const QVector<QPixmap> images{RefersImage(1), RefersImage(2), RefersImage(3)};
  return images;
}

const QPixmap& ClipMark(bool right) {
  static const QPixmap left = [] {
    QPixmap made = Transparent(5, 7);
    QPainter painter(&made);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 96, 96));
    // A filled grey triangle pointing left, with its apex at (0, 3).
    painter.drawPolygon(QPolygon({QPoint(4, 0), QPoint(0, 3), QPoint(4, 6)}));
    return made;
  }();
  // The right mark is the left one mirrored horizontally.
  static const QPixmap rightMark = left.transformed(QTransform().scale(-1, 1));
  return right ? rightMark : left;
}

}  // namespace kv::ui
