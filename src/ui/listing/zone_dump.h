// BZoneDump and the listing's ZoneDizaDump: bytes as pairs of hexadecimal
// digits, one pixel between the digits of a byte and two between bytes.
//
// Each digit is drawn from the glyph cache at its cell (sixteen cached runs
// serve every dump). Interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/listing/zone_text.h"

namespace kv::ui {

class BZoneDump : public BZoneChar {
 public:
  // bytes: how many bytes the zone is wide.
  BZoneDump(std::uint32_t id, int bytes, std::uint32_t flags, GlyphCache* font);

  int CharExtents() const override;
  // (n × (cell + 1) + margin) × 2 − 2 for n bytes.
  int WidthForChars(int n) const override;
  QString TextOf() const override { return digits_; }
  int CharsWidth(int n) const override;
  // The colour of byte i.
  virtual QColor ByteColor(int i) const { (void)i; return textColor_; }

  void SetBytes(const std::uint8_t* bytes, int count);
  void SetByteCount(int bytes);
  int ByteCount() const { return static_cast<int>(digits_.size() / 2); }
  // The byte under line x, or -1.
  int ByteAt(int x) const;
  int Draw(ZonePaint& paint, const QRect& row) override;

 protected:
  QString digits_;
};

class ZoneDizaDump final : public BZoneDump {
 public:
  ZoneDizaDump(std::uint32_t id, int bytes, GlyphCache* font);
  // The first count bytes have file data; the rest are dimmed.
  void SetFileBytes(int count) { fileBytes_ = count; }
  // The byte drawn in the click colour, -1 for none.
  void SetClickByte(int byte, QColor color) { clickByte_ = byte, clickColor_ = color; }
  QColor ByteColor(int i) const override;
  void OnClick(ZoneHost& host, int row, int x, Qt::KeyboardModifiers keys) override;

 private:
  int fileBytes_ = 0;
  int clickByte_ = -1;
  QColor clickColor_;
};

}  // namespace kv::ui
