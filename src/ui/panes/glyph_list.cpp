/*
 * Builds glyph pixmaps from bit patterns, recolours them and makes grey copies, all through
 * MapPixels, which rewrites each pixel of an image. The tab button images are built on the first
 * call to TabButtonImages and kept from then on.
 */
#include "ui/panes/glyph_list.h"

#include <QImage>
#include <functional>

#include "ui/theme_paint.h"

namespace kv::ui {

namespace {

constexpr int kTabButtonSlot = 21;

QPixmap MapPixels(const QPixmap& pixmap, const std::function<QRgb(QRgb)>& map) {
  // The conversion makes every scan line a row of 32-bit QRgb values, which the cast below relies
  // on.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = map(line[x]);
  }
  return QPixmap::fromImage(image);
}

}  // namespace

TImageList::TImageList(std::span<const GlyphPattern> patterns, QColor color) {
  for (const GlyphPattern& pattern : patterns) {
    // Black on white, white the mask colour; black becomes the colour after.
    QImage image(pattern.side, pattern.side, QImage::Format_ARGB32);
    for (int y = 0; y < pattern.side; ++y) {
      for (int x = 0; x < pattern.side; ++x) image.setPixel(x, y, pattern.Pixel(x, y) ? qRgb(0, 0, 0) : qRgba(255, 255, 255, 0));
    }
    images_.push_back(QPixmap::fromImage(image));
  }
  // Set bits are drawn black first, so this turns them into the list's colour; for black it
  // returns at once.
  Recolor(QColor(0, 0, 0), color);
}

void TImageList::Recolor(QColor old, QColor color) {
  if (old.rgb() == color.rgb()) return;
  const QRgb from = old.rgb() & 0xFFFFFF;
  const QRgb to = color.rgb() & 0xFFFFFF;
  for (QPixmap& image : images_) {
    image = MapPixels(image, [from, to](QRgb pixel) {
      // Pixels with zero alpha are skipped, so the transparent white ground never changes, even
      // when old is white; changed pixels keep their alpha.
      return qAlpha(pixel) != 0 && (pixel & 0xFFFFFF) == from ? (to | (pixel & 0xFF000000)) : pixel;
    });
  }
}

TImageList TImageList::GreyCopy() const {
  TImageList copy;
  for (const QPixmap& image : images_) {
    copy.images_.push_back(MapPixels(image, [](QRgb pixel) {
      const int g = GreyCopyLevel(qRed(pixel), qGreen(pixel), qBlue(pixel));
      return qRgba(g, g, g, qAlpha(pixel));
    }));
  }
  return copy;
}

const TImageList2& TabButtonImages() {
  static const TImageList2 images(TabButtonGlyphs(), ThemeColor(kTabButtonSlot));
  return images;
}

}  // namespace kv::ui
