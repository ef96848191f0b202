// GlyphCache: shaped text runs of one fixed font, kept between repaints.
//
// The listing draws the same short runs again and again (mnemonics,
// registers, addresses of a page that only scrolled by a line), so each
// distinct run is shaped once into a QStaticText and drawn from there. The
// cache forgets everything when it grows past its limit, which a page of
// ordinary code never reaches between two font changes. Interface thread.
#pragma once

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QString>

namespace kv::ui {

class GlyphCache {
 public:
  static constexpr int kLimit = 16384;

  explicit GlyphCache(const QFont& font = QFont());

  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  // The width of one character cell (the widest character when widest is
  // set), the ascent and the line height of the font.
  int CellWidth(bool widest = false) const { return widest ? maxWidth_ : cellWidth_; }
  int Ascent() const { return ascent_; }
  int Height() const { return height_; }

  // Draws text with its top left corner at (x, y) in the painter's pen.
  void Draw(QPainter& painter, int x, int y, const QString& text);
  // Runs shaped since the last font change (for the tests).
  int Shaped() const { return shaped_; }
  int Size() const { return static_cast<int>(runs_.size()); }

 private:
  QFont font_;
  QHash<QString, QStaticText> runs_;
  int cellWidth_ = 8;
  int maxWidth_ = 8;
  int ascent_ = 10;
  int height_ = 14;
  int shaped_ = 0;
};

// The listing's fixed font from an option's face and size: a monospace face
// of the machine stands in when the face is not installed or not fixed.
QFont FixedFont(const QString& face, int points, bool italic = false, bool bold = false);

}  // namespace kv::ui
