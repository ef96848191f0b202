#include "ui/lamp_image.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace kv::ui {

QIcon LampIcon(const QColor& color, int size) {
  static QHash<quint64, QIcon> cache;
  const quint64 key = static_cast<quint64>(color.rgb()) << 16 | static_cast<quint64>(size & 0xFFFF);
  const auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A lit glass: lighter towards the upper left, a dark rim.
    QRadialGradient glass(size * 0.35, size * 0.35, size * 0.7);
    glass.setColorAt(0.0, color.lighter(170));
    glass.setColorAt(0.6, color);
    glass.setColorAt(1.0, color.darker(150));
    painter.setBrush(glass);
    painter.setPen(QPen(color.darker(220), 1.0));
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
  }
  QIcon icon(pixmap);
  cache.insert(key, icon);
  return icon;
}

}  // namespace kv::ui
