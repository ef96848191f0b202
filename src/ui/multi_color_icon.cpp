#include "ui/multi_color_icon.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace kv::ui {
namespace {

// The base colour of the program's recolourable images, and the neutral ink
// of their outlines: never recoloured, and dark enough beside any colour.
const QColor kImageBase(255, 0, 0);
const QRgb kOutline = qRgb(40, 40, 40);

// A round lamp: the glass filled in the base colour with a hard edge, a
// one-pixel outline whose outer side fades into the transparent ground, and
// a white glint towards the upper left. Drawn pixel by pixel, so no blend of
// the base colour with another one can appear.
QImage DrawLamp(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const double radius = size / 2.0;
  const double glass = radius - 1.4;
  const double glintX = size * 0.36;
  const double glintY = size * 0.36;
  const double glint = std::max(0.8, size * 0.11);
  for (int y = 0; y < size; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - radius;
      const double dy = y + 0.5 - radius;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d <= glass) {
        const double gx = x + 0.5 - glintX;
        const double gy = y + 0.5 - glintY;
        line[x] = std::sqrt(gx * gx + gy * gy) <= glint ? qRgb(255, 255, 255) : kImageBase.rgb();
      } else if (d <= radius - 0.5) {
        line[x] = kOutline;
      } else if (d < radius + 0.5) {
        const int alpha = static_cast<int>(std::lround(255 * (radius + 0.5 - d)));
        line[x] = qRgba(qRed(kOutline), qGreen(kOutline), qBlue(kOutline), alpha);
      }
    }
  }
  return image;
}

// A flag on a pole: the pole and the cloth's outline in the outline ink, the
// cloth filled in the base colour, no anti-aliasing.
QImage DrawFlag(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int pole = std::max(1, size / 6);
  const int top = std::max(0, size / 12);
  const int clothBottom = top + std::max(3, size / 2);
  const int right = size - 1 - std::max(0, size / 12);
  painter.setPen(QColor(kOutline));
  painter.drawLine(pole, top, pole, size - 1);
  painter.drawLine(pole - 1, size - 1, pole + 1, size - 1);
  // The cloth's free edge has a notch, so it reads as a flag at 12 pixels.
  const int notch = (right - pole) / 3;
  const int middle = (top + clothBottom + 1) / 2;
  painter.setBrush(kImageBase);
  painter.drawPolygon(QPolygon({QPoint(pole + 1, top), QPoint(right, top), QPoint(right - notch, middle),
                                QPoint(right, clothBottom), QPoint(pole + 1, clothBottom)}));
  return image;
}

}  // namespace

QPixmap ImageResource(const QString& name, int size) {
  if (size <= 0) return {};
  if (name == QLatin1String("IMAGE_REDLAMP")) return QPixmap::fromImage(DrawLamp(size));
  if (name == QLatin1String("IMAGE_REDFLAG")) return QPixmap::fromImage(DrawFlag(size));
  return {};
}

QImage RecolorExact(const QImage& image, QColor from, QColor to) {
  const QRgb old = from.rgb() & 0xFFFFFF;
  const QRgb colour = to.rgb() & 0xFFFFFF;
  if (old == colour) return image;
  QImage made = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < made.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(made.scanLine(y));
    for (int x = 0; x < made.width(); ++x) {
      if (qAlpha(line[x]) != 0 && (line[x] & 0xFFFFFF) == old) line[x] = colour | (line[x] & 0xFF000000);
    }
  }
  return made;
}

MultiColorIcon::MultiColorIcon(QString resource, QColor base, int size)
    : resource_(std::move(resource)), base_(base), size_(size) {}

QPixmap MultiColorIcon::IconFor(QColor color) {
  if (variants_.empty()) variants_.emplace_back(base_.rgb(), ImageResource(resource_, size_));
  const QRgb wanted = qRgb(color.red(), color.green(), color.blue());
  for (const auto& [rgb, icon] : variants_) {
    if (rgb == wanted) return icon;
  }
  const QPixmap base = variants_.front().second;
  QPixmap made = base.isNull() ? base : QPixmap::fromImage(RecolorExact(base.toImage(), base_, color));
  variants_.emplace_back(wanted, std::move(made));
  return variants_.back().second;
}

void MultiColorIcon::DrawCentered(QPainter& painter, int left, int top, int right, int bottom, QColor color) {
  const QPixmap icon = IconFor(color);
  if (icon.isNull()) return;
  painter.drawPixmap(left + (right - left - size_) / 2, top + (bottom - top - size_) / 2, icon);
}

MultiColorIcon& LampIcons() {
  static MultiColorIcon lamp("IMAGE_REDLAMP", QColor(255, 0, 0), kLampSize);
  return lamp;
}

MultiColorIcon& FlagIcons() {
  static MultiColorIcon flag("IMAGE_REDFLAG", QColor(255, 0, 0), kFlagSize);
  return flag;
}

}  // namespace kv::ui
