/*
 * Shows bytes as hexadecimal digits. SetBytes writes two upper-case digits per byte into digits_,
 * whose length sets ByteCount. Draw paints each digit as its own one-character string through the
 * glyph cache, in the colour ByteColor chooses for its byte. ByteAt maps a click x back to a byte
 * index. ZoneDizaDump dims bytes past the file data, colours the clicked byte and passes clicks to
 * the host.
 */
#include "ui/listing/zone_dump.h"

#include <algorithm>

namespace kv::ui {

BZoneDump::BZoneDump(std::uint32_t id, int bytes, std::uint32_t flags, GlyphCache* font)
    : BZoneChar(id, bytes, flags, font) {
  width_ = maxWidth_ = WidthForChars(bytes);
}

// Falls back to 8 when no font is set, so widths can be computed before one is.
int BZoneDump::CharExtents() const { return font_ == nullptr ? 8 : font_->CellWidth(); }

// For 4 bytes with a cell of 8 and a margin of 4: (4×9 + 4)×2 − 2 = 78.
int BZoneDump::WidthForChars(int n) const { return (n * (CharExtents() + 1) + margin_) * 2 - 2; }

int BZoneDump::CharsWidth(int n) const { return n * (CharExtents() + 1) * 2 - 2; }

void BZoneDump::SetByteCount(int bytes) {
  chars_ = bytes;
  width_ = maxWidth_ = WidthForChars(bytes);
}

void BZoneDump::SetBytes(const std::uint8_t* bytes, int count) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  // bytes must hold count entries. Each byte gives its high nibble, then its low one, so 0x3A
  // becomes "3A".
  digits_.resize(2 * count);
  QChar* out = digits_.data();
  for (int i = 0; i < count; ++i) {
    out[2 * i] = QChar(kHex[bytes[i] >> 4]);
    out[2 * i + 1] = QChar(kHex[bytes[i] & 15]);
  }
}

int BZoneDump::ByteAt(int x) const {
  // Each byte spans two digits of cell + 1 pixels. With a cell of 8 the step is 18, so an offset
  // of 40 falls in byte 2.
  const int step = 2 * (CharExtents() + 1);
  const int offset = x - left_ - margin_;
  // This check is needed because integer division truncates toward zero, so small negative offsets
  // would otherwise count as byte 0.
  if (offset < 0) return -1;
  const int byte = offset / step;
  return byte < ByteCount() ? byte : -1;
}

int BZoneDump::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  const QRect cell = CellRect(row);
  if (cell.width() <= 0 || font_ == nullptr) return 0;
  const int step = 2 * (CharExtents() + 1);
  // A byte fits when its two digits do (the gap after it may be cut).
  const int fit = Fitting(cell.width() + 2, step, ByteCount());
  paint.painter.setFont(font_->Font());
  // The text line is centred vertically in the cell.
  const int y = cell.top() + (cell.height() - font_->Height()) / 2;
  const int digit = CharExtents() + 1;
  QColor pen;
  for (int i = 0; i < fit; ++i) {
    const QColor color = ByteColor(i);
    // The pen is only changed when the colour differs from the previous byte's.
    if (color != pen) paint.painter.setPen(pen = color);
    const int x = cell.left() + i * step;
    font_->Draw(paint.painter, x, y, digits_.mid(2 * i, 1));
    font_->Draw(paint.painter, x + digit, y, digits_.mid(2 * i + 1, 1));
  }
  PaintClipMark(paint.painter, cell, fit < ByteCount());
  // Reports the painted width, capped at the cell, plus both margins.
  return std::min(cell.width(), CharsWidth(ByteCount())) + 2 * margin_;
}

ZoneDizaDump::ZoneDizaDump(std::uint32_t id, int bytes, GlyphCache* font) : BZoneDump(id, bytes, kOwnFont, font) {
  margin_ = 4;
  // Recomputed because the width depends on margin_, which is only set here.
  width_ = maxWidth_ = WidthForChars(bytes);
}

QColor ZoneDizaDump::ByteColor(int i) const {
  if (i == clickByte_) return clickColor_;
  // The clicked byte wins over the file or no-file colour.
  return i < fileBytes_ ? textColor_ : ThemeColor(kSlotNoFileBytes);
}

void ZoneDizaDump::OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers) {
  const int byte = ByteAt(x);
  // Clicks left of the first byte or past the last one are ignored.
  if (byte >= 0) host.ZoneDumpClick(row, byte);
}

}  // namespace kv::ui
