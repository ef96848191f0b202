// The text zones: BZoneChar (a zone measured in character cells, with the
// highlight and marker maps), BZoneString and its kinds (ZoneStringPreset,
// ZoneNumberInt, ZoneNumberHexAdapt, ZoneAddress, ZoneComment), and
// BZoneColorString with the listing body ZoneDizaBody.
//
// Fonts are fixed-pitch, so a text is cut to the cells that fit instead of
// being clipped, and each run of one colour is one cached glyph run. The
// maps paint behind their characters: the highlight map (occurrences of the
// window's highlight word) in the found colour, the marker map (what the
// active find's result covers) in the marker colour. Interface thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "ui/listing/b_zone.h"
#include "ui/listing/glyph_cache.h"

namespace kv::ui {

// A bit per character cell with one colour (an empty map paints nothing).
class ColorMap {
 public:
  void Resize(int count) { bits_.assign(static_cast<std::size_t>(std::max(0, count)), false); }
  void Clear() { bits_.clear(); }
  void SetRange(int first, int count);
  bool Test(int i) const { return i >= 0 && i < static_cast<int>(bits_.size()) && bits_[static_cast<std::size_t>(i)]; }
  bool Any() const;
  QColor color;

 private:
  std::vector<bool> bits_;
};

// The word (letters, digits, '_', '.', '@', '$', '?') around column of text;
// empty when the column holds no word character.
QString WordAt(const QString& text, int column);

class BZoneChar : public BZone {
 public:
  BZoneChar(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font);

  // Slot 22: the cell width of the font.
  virtual int CharExtents() const;
  // Slot 23: n cells and both margins.
  virtual int WidthForChars(int n) const { return n * CharExtents() + 2 * margin_; }
  // Slot 24: the text shown.
  virtual QString TextOf() const = 0;
  // Slot 25.
  virtual int CharsWidth(int n) const { return n * CharExtents(); }

  void SetFont(GlyphCache* font) override;
  void SetMarkerColor(QColor color) override { marker_.color = color; }
  void SetFoundColor(QColor color) override { highlight_.color = color; }
  void SetHighlight(const QString& text) override;
  int NaturalWidth() const override { return WidthForChars(static_cast<int>(TextOf().size())); }
  // The cells the active find's result covers.
  void SetMarker(int first, int count);
  const ColorMap& HighlightMap() const { return highlight_; }
  const ColorMap& MarkerMap() const { return marker_; }
  GlyphCache* Font() const { return font_; }
  int Chars() const { return chars_; }
  // The character column under line x (may be past the text).
  int ColumnAt(int x) const;

 protected:
  // Paints the maps behind the cells of text from x (count cells).
  void PaintMaps(QPainter& painter, const QRect& cell, int count) const;
  // Draws the clip mark at the right edge of cell when text was cut.
  void PaintClipMark(QPainter& painter, const QRect& cell, bool cut) const;
  // How many of count units of width unit fit into width, leaving room for
  // the clip mark when not all of them do.
  int Fitting(int width, int unit, int count) const;

  GlyphCache* font_;
  int chars_;
  ColorMap highlight_;
  ColorMap marker_;
};

class BZoneString : public BZoneChar {
 public:
  BZoneString(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font);
  void SetText(const QString& text) { text_ = text; }
  QString TextOf() const override { return text_; }
  int Draw(ZonePaint& paint, const QRect& row) override;

 protected:
  QString text_;
};

// A text whose parts use up to seven preset (font, colour) pairs.
class ZoneStringPreset final : public BZoneString {
 public:
  static constexpr int kPresets = 7;
  ZoneStringPreset(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font);
  void SetPreset(int index, GlyphCache* font, QColor color);
  void ClearParts();
  void AddPart(int preset, const QString& text);
  int Draw(ZonePaint& paint, const QRect& row) override;

 private:
  struct Preset {
    GlyphCache* font = nullptr;
    QColor color;
  };
  std::array<Preset, kPresets> presets_;
  std::vector<std::pair<int, QString>> parts_;
};

class ZoneNumberInt final : public BZoneString {
 public:
  using BZoneString::BZoneString;
  void SetValue(std::int64_t value) { text_ = QString::number(value); }
};

// A hexadecimal number; the zone widens to the widest value it has shown.
class ZoneNumberHexAdapt : public BZoneString {
 public:
  using BZoneString::BZoneString;
  void SetValue(std::uint64_t value);
  void SetHexText(const QString& text);
};

class ZoneAddress final : public ZoneNumberHexAdapt {
 public:
  static constexpr int kChars = 17;
  ZoneAddress(std::uint32_t id, GlyphCache* font);
};

class ZoneComment final : public BZoneString {
 public:
  using BZoneString::BZoneString;
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;
};

// A text whose characters carry palette indexes 0-7.
class BZoneColorString : public BZoneChar {
 public:
  static constexpr int kPalette = 8;
  BZoneColorString(std::uint32_t id, int chars, std::uint32_t flags, GlyphCache* font);

  // Slot 26: the colour of palette index i.
  virtual QColor PaletteColor(int i) const { return palette_[static_cast<std::size_t>(i & 7)]; }
  // Slot 27: sets the palette.
  virtual void SetPalette(const std::array<QColor, kPalette>& palette) { palette_ = palette; }

  // colors: one index per unit of text (missing indexes are 0); control
  // characters show as '.'.
  void SetText(std::u16string_view text, const std::vector<std::uint8_t>& colors);
  QString TextOf() const override { return text_; }
  int Draw(ZonePaint& paint, const QRect& row) override;
  // Characters [begin, end) are drawn in the hover colour instead of their
  // palette colours (begin >= end: none).
  void SetHover(int begin, int end) { hoverBegin_ = begin, hoverEnd_ = end; }
  void SetHoverColor(QColor color) { hoverColor_ = color; }

 protected:
  QString text_;  // control characters already shown as '.'
  std::vector<std::uint8_t> colors_;
  std::array<QColor, kPalette> palette_{};
  int hoverBegin_ = 0;
  int hoverEnd_ = 0;
  QColor hoverColor_;
};

class ZoneDizaBody final : public BZoneColorString {
 public:
  ZoneDizaBody(std::uint32_t id, GlyphCache* font);
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;
};

}  // namespace kv::ui
