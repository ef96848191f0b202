#include "ui/dialogs/dialog_units.h"

#include <QFontMetrics>

#include "ui/theme_paint.h"

namespace kv::ui {

QFont DialogFont() { return MakeFixedFont(FixedFace::kDialog); }

QSize DialogUnits(const QFont& font, int x, int y) {
  const QFontMetrics metrics(font);
  // The window system's base unit: the average width of the Latin letters.
  static const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return {x * baseX / 4, y * baseY / 8};
}

}  // namespace kv::ui
