// TImageList: small glyphs built from bit patterns at first use, every set
// bit in the list's colour on a transparent ground; TImageList2 holds such a
// list and its grey copy for disabled states. Lists are built once from the
// theme colours of that moment and kept. Interface thread.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QVector>
#include <span>

#include "session/glyph_colors.h"

namespace kv::ui {

class TImageList {
 public:
  TImageList() = default;
  TImageList(std::span<const GlyphPattern> patterns, QColor color);

  int Count() const { return static_cast<int>(images_.size()); }
  const QPixmap& At(int index) const { return images_.at(index); }
  // Every pixel of exactly old becomes color; nothing when they are equal.
  void Recolor(QColor old, QColor color);
  // The list with every pixel grey (see session/glyph_colors.h).
  TImageList GreyCopy() const;

 private:
  QVector<QPixmap> images_;
};

class TImageList2 {
 public:
  TImageList2(std::span<const GlyphPattern> patterns, QColor color)
      : normal_(patterns, color), grey_(normal_.GreyCopy()) {}
  const QPixmap& At(int index, bool enabled) const { return enabled ? normal_.At(index) : grey_.At(index); }
  const TImageList& Normal() const { return normal_; }
  const TImageList& Grey() const { return grey_; }

 private:
  TImageList normal_;
  TImageList grey_;
};

// The tab strip buttons' arrows in theme colour 21.
const TImageList2& TabButtonImages();

}  // namespace kv::ui
