/*
 * Draws text zones in fixed cells through a GlyphCache. BZoneChar holds the font pointer, the
 * character count and two ColorMaps, highlight and marker, which are painted as background runs
 * under the text. It also provides the fitting and clip-mark logic the subclasses share.
 * BZoneString draws one string, ZoneStringPreset concatenates parts drawn in per-preset fonts and
 * colours, ZoneNumberHexAdapt widens itself to fit longer hex text, and BZoneColorString draws
 * runs of per-character palette colours with a hover span. ColumnAt maps a click x to a column for
 * highlight words or body clicks.
 */
#include "ui/listing/zone_text.h"

#include <algorithm>

#include "listing/row_target.h"
#include "ui/listing/listing_images.h"

namespace kv::ui {

void ColorMap::SetRange(int first, int count) {
  const int size = static_cast<int>(bits_.size());
  // The range is clipped to the map: with a size of 10, SetRange(8, 5) sets only 8 and 9.
  for (int i = std::max(0, first); i < std::min(size, first + count); ++i) bits_[static_cast<std::size_t>(i)] = true;
}

bool ColorMap::Any() const { return std::find(bits_.begin(), bits_.end(), true) != bits_.end(); }

QString WordAt(const QString& text, int column) {
  // The QString's UTF-16 data is viewed without a copy. The word found is a view into that text,
  // so it is copied into a new QString.
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  const std::u16string_view word = kv::WordAt(view, column);
  return QString(reinterpret_cast<const QChar*>(word.data()), static_cast<qsizetype>(word.size()));
}

BZoneChar::BZoneChar(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font)
    : BZone(id, 0, flags), font_(font), chars_(chars) {
  width_ = maxWidth_ = WidthForChars(chars);
}

// With kWidestChar the cell is the font's widest character, not the width of '0'.
int BZoneChar::CharExtents() const { return font_ == nullptr ? 8 : font_->CellWidth((flags_ & kWidestChar) != 0); }

void BZoneChar::SetFont(GlyphCache* font) {
  font_ = font;
  // A stretching zone keeps its width when the font changes.
  if ((flags_ & kStretch) == 0) width_ = maxWidth_ = WidthForChars(chars_);
}

void BZoneChar::SetHighlight(const QString& text) {
  // A hidden zone returns before the clear, so it keeps its previous highlight.
  if (hidden_) return;
  highlight_.Clear();
  if (text.isEmpty()) return;
  const QString mine = TextOf();
  if (mine.size() < text.size()) return;
  highlight_.Resize(static_cast<int>(mine.size()));
  // The search resumes one past each match, so overlapping matches are all marked: "aa" in "aaa"
  // marks 0–1 and 1–2. The match is case-sensitive.
  for (qsizetype at = mine.indexOf(text); at >= 0; at = mine.indexOf(text, at + 1)) {
    highlight_.SetRange(static_cast<int>(at), static_cast<int>(text.size()));
  }
}

void BZoneChar::SetMarker(int first, int count) {
  marker_.Clear();
  if (first < 0 || count <= 0) return;
  // The map is sized only up to the end of the marked range.
  marker_.Resize(first + count);
  marker_.SetRange(first, count);
}

// Uses truncating division with a divisor of at least 1. A point within one cell left of the text
// still gives column 0.
int BZoneChar::ColumnAt(int x) const { return (x - left_ - margin_) / std::max(1, CharExtents()); }

void BZoneChar::PaintMaps(QPainter& painter, const QRect& cell, int count) const {
  const int w = CharExtents();
  // The highlight is painted first and the marker over it.
  for (const ColorMap* map : {&highlight_, &marker_}) {
    for (int i = 0; i < count; ++i) {
      if (!map->Test(i)) continue;
      int end = i;
      while (end + 1 < count && map->Test(end + 1)) ++end;
      painter.fillRect(QRect(cell.left() + i * w, cell.top(), (end - i + 1) * w, cell.height()), map->color);
      i = end;
    }
  }
}

void BZoneChar::PaintClipMark(QPainter& painter, const QRect& cell, bool cut) const {
  if (!cut || (flags_ & kNoClipMarks) != 0) return;
  const QPixmap& mark = ClipMark(true);
  // The mark sits against the cell's right edge, centred vertically.
  painter.drawPixmap(cell.right() + 1 - mark.width(), cell.top() + (cell.height() - mark.height()) / 2, mark);
}

int BZoneChar::Fitting(int width, int unit, int count) const {
  unit = std::max(1, unit);
  if (width / unit >= count) return count;
  if ((flags_ & kNoClipMarks) != 0) return width / unit;
  // When the text is cut, room is kept for the mark plus one pixel. A width of 100 with a unit of
  // 8 and a 5-pixel mark fits (100 − 5 − 1) / 8 = 11 units.
  return std::max(0, (width - ClipMark(true).width() - 1) / unit);
}

BZoneString::BZoneString(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font)
    : BZoneChar(id, chars, flags, font) {}

int BZoneString::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  if (cell.width() <= 0 || font_ == nullptr) return 0;
  const int shown = Fitting(cell.width(), CharExtents(), static_cast<int>(text_.size()));
  PaintMaps(paint.painter, cell, shown);
  paint.painter.setPen(textColor_);
  paint.painter.setFont(font_->Font());
  font_->Draw(paint.painter, cell.left(), cell.top() + (cell.height() - font_->Height()) / 2,
              shown == text_.size() ? text_ : text_.left(shown));
  PaintClipMark(paint.painter, cell, shown < text_.size());
  // Reports the text width, capped at the cell, plus both margins.
  return std::min(cell.width(), CharsWidth(static_cast<int>(text_.size()))) + 2 * margin_;
}

ZoneStringPreset::ZoneStringPreset(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font)
    : BZoneString(id, chars, flags, font) {}

void ZoneStringPreset::SetPreset(int index, GlyphCache* font, QColor color) {
  // Indexes outside the preset table are ignored.
  if (index < 0 || index >= kPresets) return;
  presets_[static_cast<std::size_t>(index)] = {font, color};
}

void ZoneStringPreset::ClearParts() {
  parts_.clear();
  text_.clear();
}

void ZoneStringPreset::AddPart(int preset, const QString& text) {
  // The preset index is clamped into range. text_ keeps the whole concatenation for highlighting
  // and TextOf.
  parts_.emplace_back(std::clamp(preset, 0, kPresets - 1), text);
  text_ += text;
}

int ZoneStringPreset::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  if (cell.width() <= 0) return 0;
  int x = cell.left();
  bool cut = false;
  for (const auto& [index, text] : parts_) {
    const Preset& preset = presets_[static_cast<std::size_t>(index)];
    // A preset without a font uses the zone's font. If neither exists, the part is skipped without
    // moving x.
    GlyphCache* font = preset.font != nullptr ? preset.font : font_;
    if (font == nullptr) continue;
    // Room is counted in the part's own cells, and no space is kept for the clip mark here.
    const int room = (cell.right() + 1 - x) / std::max(1, font->CellWidth());
    const int shown = std::min(room, static_cast<int>(text.size()));
    if (shown <= 0) {
      cut = true;
      break;
    }
    paint.painter.setPen(preset.color.isValid() ? preset.color : textColor_);
    paint.painter.setFont(font->Font());
    font->Draw(paint.painter, x, cell.top() + (cell.height() - font->Height()) / 2, text.left(shown));
    // x advances by the part's own cell width, so parts in different fonts line up end to end.
    x += shown * font->CellWidth();
    if (shown < text.size()) {
      cut = true;
      break;
    }
  }
  PaintClipMark(paint.painter, cell, cut);
  // Reports the width actually drawn plus both margins.
  return x - cell.left() + 2 * margin_;
}

// The value is written in upper-case hex, so 48879 becomes "BEEF".
void ZoneNumberHexAdapt::SetValue(std::uint64_t value) { SetHexText(QString::number(value, 16).toUpper()); }

void ZoneNumberHexAdapt::SetHexText(const QString& text) {
  text_ = text;
  // The zone only grows: shorter text keeps the wider layout, so columns do not jump back and
  // forth.
  if (text.size() > chars_) {
    chars_ = static_cast<int>(text.size());
    maxWidth_ = std::max(maxWidth_, WidthForChars(chars_));
    width_ = std::max(width_, WidthForChars(chars_));
  }
}

ZoneAddress::ZoneAddress(std::uint32_t id, GlyphCache* font) : ZoneNumberHexAdapt(id, kChars, kWidestChar, font) {}

void ZoneComment::OnClick(ZoneHost& host, int, int x, Qt::KeyboardModifiers keys) {
  // Only a Ctrl-click does anything here; it highlights the word under the click.
  if ((keys & Qt::ControlModifier) != 0) host.ZoneHighlight(WordAt(text_, ColumnAt(x)));
}

BZoneColorString::BZoneColorString(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font)
    : BZoneChar(id, chars, flags, font) {}

void BZoneColorString::SetText(std::u16string_view text, const std::vector<std::uint8_t>& colors) {
  text_.resize(static_cast<qsizetype>(text.size()));
  QChar* out = text_.data();
  // Control characters, DEL and the C1 controls have no glyph to show.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Characters below 32, DEL and the C1 controls become '.', so a tab shows as '.'.
    out[i] = c < 32 || (c >= 0x7F && c < 0xA0) ? QChar(u'.') : QChar(c);
  }
  // The colours are cut or zero-padded to the text's length, so every character has a palette
  // index.
  colors_.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(std::min(colors.size(), text.size())));
  colors_.resize(text.size(), 0);
}

int BZoneColorString::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  if (cell.width() <= 0 || font_ == nullptr) return 0;
  const int w = std::max(1, CharExtents());
  const int shown = Fitting(cell.width(), w, static_cast<int>(text_.size()));
  PaintMaps(paint.painter, cell, shown);
  paint.painter.setFont(font_->Font());
  const int y = cell.top() + (cell.height() - font_->Height()) / 2;
  // The hovered characters form runs of their own (index kPalette).
  const auto colorAt = [this](int i) {
    // Characters in [hoverBegin_, hoverEnd_) take the hover colour instead of their palette index.
    return i >= hoverBegin_ && i < hoverEnd_ ? kPalette : int{colors_[static_cast<std::size_t>(i)]};
  };
  for (int i = 0; i < shown;) {
    const int color = colorAt(i);
    int end = i + 1;
    while (end < shown && colorAt(end) == color) ++end;
    // Runs of blanks cost nothing to skip.
    const QString run = text_.mid(i, end - i);
    if (!run.trimmed().isEmpty()) {
      paint.painter.setPen(color == kPalette ? hoverColor_ : PaletteColor(color));
      // Each run starts at its first character's cell, i × w.
      font_->Draw(paint.painter, cell.left() + i * w, y, run);
    }
    i = end;
  }
  PaintClipMark(paint.painter, cell, shown < text_.size());
  return std::min(cell.width(), CharsWidth(static_cast<int>(text_.size()))) + 2 * margin_;
}

// 256 characters wide, with kStretch so that a font change does not reset its width.
ZoneDizaBody::ZoneDizaBody(std::uint32_t id, GlyphCache* font) : BZoneColorString(id, 256, kStretch | kOwnFont, font) {
  margin_ = 4;
}

void ZoneDizaBody::OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) {
  const int column = ColumnAt(x);
  // A Ctrl-click highlights the word under it. A plain click passes the column to the host as a
  // body click.
  if ((keys & Qt::ControlModifier) != 0) {
    host.ZoneHighlight(WordAt(text_, column));
    return;
  }
  host.ZoneBodyClick(row, column);
}

}  // namespace kv::ui
