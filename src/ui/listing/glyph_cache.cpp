/*
 * Draws text in a fixed-pitch font without shaping it. Each character's glyph index is looked up
 * in a per-font table and placed at a whole-cell offset. If any character other than a space has
 * no glyph, the whole string is shaped once into a QStaticText and cached under its text. SetFont
 * resets the table, the shaped-run cache, the counter and the metrics, and the constructor calls
 * it, so every entry point sees a consistent font. The lists indexes_ and positions_ are scratch
 * space reused by each Draw.
 */
#include "ui/listing/glyph_cache.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace kv::ui {

GlyphCache::GlyphCache(const QFont& font) { SetFont(font); }

namespace {
// Marks a table entry not yet looked up, kept apart from 0, which records that the font has no
// glyph.
constexpr quint32 kUnknown = 0xFFFFFFFFu;
}

void GlyphCache::SetFont(const QFont& font) {
  font_ = font;
  runs_.clear();
  shaped_ = 0;
  raw_ = QRawFont::fromFont(font_);
  // One entry for each UTF-16 code unit (65536 of them), so any char16_t indexes the table
  // directly.
  glyphs_.assign(0x10000, kUnknown);
  const QFontMetrics metrics(font_);
  // The cell is the advance of '0', clamped to at least 1 so that later divisions by the cell
  // width cannot divide by zero.
  cellWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
  maxWidth_ = std::max(cellWidth_, metrics.maxWidth());
  ascent_ = metrics.ascent();
  height_ = metrics.height();
}

quint32 GlyphCache::GlyphOf(char16_t c) {
  quint32& glyph = glyphs_[c];
  if (glyph == kUnknown) {
    const QChar character(c);
    quint32 index = 0;
    int count = 1;
    // A surrogate half has no glyph of its own, so text outside the BMP always goes to shaping, as
    // does all text when the raw font is invalid. The answer is stored, so each code unit is
    // resolved at most once per font.
    glyph = raw_.isValid() && !character.isSurrogate() && raw_.glyphIndexesForChars(&character, 1, &index, &count) && count == 1
                ? index
                : 0;
  }
  return glyph;
}

void GlyphCache::Draw(QPainter& painter, int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  const qsizetype n = text.size();
  indexes_.resize(n);
  positions_.resize(n);
  const QChar* units = text.constData();
  for (qsizetype i = 0; i < n; ++i) {
    const quint32 glyph = GlyphOf(units[i].unicode());
    // A space without a glyph stays in the run. Any other missing glyph drops the partial run and
    // shapes the whole text instead.
    if (glyph == 0 && units[i] != u' ') return DrawShaped(painter, x, y, text);
    indexes_[i] = glyph;
    // Positions are whole cells from the run's origin, with the baseline one ascent down. With a
    // cell of 8, character 3 goes at x 24.
    positions_[i] = QPointF(static_cast<qreal>(i * cellWidth_), ascent_);
  }
  QGlyphRun run;
  run.setRawFont(raw_);
  run.setGlyphIndexes(indexes_);
  run.setPositions(positions_);
  painter.drawGlyphRun(QPointF(x, y), run);
}

void GlyphCache::DrawShaped(QPainter& painter, int x, int y, const QString& text) {
  auto found = runs_.find(text);
  if (found == runs_.end()) {
    // The cache is emptied all at once when it reaches kLimit; no single entry is evicted.
    if (runs_.size() >= kLimit) runs_.clear();
    QStaticText run(text);
    run.setTextFormat(Qt::PlainText);
    run.setPerformanceHint(QStaticText::AggressiveCaching);
    // The layout is prepared with the font and the identity transform, so later draws reuse it.
    run.prepare(QTransform(), font_);
    found = runs_.insert(text, run);
    ++shaped_;
  }
  painter.drawStaticText(x, y, *found);
}

QFont FixedFont(const QString& face, int points, bool italic, bool bold) {
  QFont font(face, std::max(1, points));
  font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  font.setFixedPitch(true);
  font.setItalic(italic);
  font.setBold(bold);
  // QFontInfo reports the font actually matched. If that is not fixed-pitch, the system fixed font
  // takes the face's place with the same size, italic and bold.
  if (!QFontInfo(font).fixedPitch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(std::max(1, points));
    fixed.setItalic(italic);
    fixed.setBold(bold);
    return fixed;
  }
  return font;
}

}  // namespace kv::ui
