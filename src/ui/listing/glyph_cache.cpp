#include "ui/listing/glyph_cache.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace kv::ui {

GlyphCache::GlyphCache(const QFont& font) { SetFont(font); }

void GlyphCache::SetFont(const QFont& font) {
  font_ = font;
  runs_.clear();
  shaped_ = 0;
  const QFontMetrics metrics(font_);
  cellWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
  maxWidth_ = std::max(cellWidth_, metrics.maxWidth());
  ascent_ = metrics.ascent();
  height_ = metrics.height();
}

void GlyphCache::Draw(QPainter& painter, int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  auto found = runs_.find(text);
  if (found == runs_.end()) {
    if (runs_.size() >= kLimit) runs_.clear();
    QStaticText run(text);
    run.setTextFormat(Qt::PlainText);
    run.setPerformanceHint(QStaticText::AggressiveCaching);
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
