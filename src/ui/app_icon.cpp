/*
 * Paints the program's icon from one 64-unit drawing, scaled to each requested pixel size, and
 * collects the sizes into a QIcon.
 */
#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kv::ui {
namespace {

// A horizontal code stroke from x1 to x2 at height y, in drawing units.
struct Stroke {
  int x1, y, x2;
  QRgb color;
};

// The code lines of the 64-unit drawing: address, then the line's parts.
constexpr Stroke kStrokes[] = {
    {10, 14, 16, 0x2b91af}, {25, 14, 36, 0x000000}, {39, 14, 51, 0x00ca00}, {10, 24, 16, 0x2b91af},
    {25, 24, 33, 0x000000}, {36, 24, 48, 0x0000ca}, {10, 34, 16, 0x2b91af}, {25, 34, 44, 0xca00ca},
    {10, 44, 16, 0x2b91af}, {25, 44, 34, 0x000000}, {37, 44, 45, 0x656565}, {10, 54, 16, 0x2b91af},
    {25, 54, 40, 0x808080},
};

QPixmap Paint(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Every coordinate below is in the 64-unit space; at size 16, one unit is a quarter pixel.
  painter.scale(size / 64.0, size / 64.0);
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
  painter.setBrush(QColor(0xe8, 0xe8, 0xff));
  painter.drawRoundedRect(QRectF(6, 4, 52, 56), 4, 4);
  // The address column is filled without an outline, then split from the code by a line at x 20.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xc0, 0xc0, 0xff));
  painter.drawRoundedRect(QRectF(7, 5, 13, 54), 3, 3);
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
  painter.drawLine(QPointF(20, 4), QPointF(20, 60));
  for (const Stroke& stroke : kStrokes) {
    painter.setPen(QPen(QColor(stroke.color), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(stroke.x1, stroke.y), QPointF(stroke.x2, stroke.y));
  }
  // The bookmark flag is a triangle pointing right, drawn over the strokes, with a pole along its
  // left edge.
  QPainterPath flag;
  flag.moveTo(46, 22);
  flag.lineTo(56, 25);
  flag.lineTo(46, 28);
  flag.closeSubpath();
  painter.setPen(QPen(QColor(0x80, 0, 0), 1));
  painter.setBrush(QColor(0xff, 0, 0));
  painter.drawPath(flag);
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
  painter.drawLine(QPointF(46, 21), QPointF(46, 33));
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  // One pixmap per size, so each size is painted at its own resolution.
  for (const int size : {16, 32, 48, 64, 128}) icon.addPixmap(Paint(size));
  return icon;
}

}  // namespace kv::ui
