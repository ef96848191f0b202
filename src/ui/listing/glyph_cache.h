// GlyphCache: text of one fixed-pitch font drawn without shaping.
//
// Every character of the font has one glyph and one advance, so a run is
// drawn as a glyph run: the glyph index of each character comes from a
// table filled on first sight of the character, the positions are whole
// cells. Nothing is shaped while painting, which keeps a page of random
// operands (every run new) as cheap as a page of repeated ones. A run with a
// character the font has no glyph for is shaped once into a QStaticText (the
// system's fallback fonts serve) and kept until the cache holds kLimit such
// runs. Interface thread.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QStaticText>
#include <QString>
#include <vector>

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
  // The glyph of c, 0 when the font has none.
  quint32 GlyphOf(char16_t c);
  void DrawShaped(QPainter& painter, int x, int y, const QString& text);

  QFont font_;
  QRawFont raw_;
  std::vector<quint32> glyphs_;  // by character; kUnknown until looked up
  QList<quint32> indexes_;
  QList<QPointF> positions_;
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
