// The dump pane's columns: DumpHexZone (the bytes as pairs of hexadecimal
// digits) and DumpTextZone (the bytes as characters), both marking bytes.
//
// Each byte of a row carries mark bits: no virtual address (drawn in the
// no-address colour), on the listing's cursor line (behind it the found
// colour) and selected in the listing (behind it the selection colour). A
// hexadecimal cell is two digits and two pixels, a character cell one
// character, so the pane's bytes-per-row rule holds for both. Interface
// thread.
#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

#include "ui/listing/zone_dump.h"

namespace kv::ui {

// Mark bits of one byte.
inline constexpr std::uint8_t kDumpNoAddress = 1;
inline constexpr std::uint8_t kDumpCursor = 2;
inline constexpr std::uint8_t kDumpSelected = 4;

struct DumpColors {
  QColor text;
  QColor noAddress;
  QColor cursor;    // FoundBk
  QColor selected;  // SelectLinesBk
};

// The marks' backgrounds of count cells of width step from x (the last cell
// less trim pixels).
void PaintDumpMarks(QPainter& painter, const std::vector<std::uint8_t>& marks, int count, const QRect& cell,
                    int step, int trim, const DumpColors& colors);

class DumpHexZone final : public BZoneDump {
 public:
  DumpHexZone(std::uint32_t id, GlyphCache* font, const DumpColors* colors);
  // The row's bytes and their marks (marks as long as bytes).
  void SetRow(const std::uint8_t* bytes, int count, const std::vector<std::uint8_t>* marks);
  QColor ByteColor(int i) const override;
  int Draw(ZonePaint& paint, const QRect& row) override;

 private:
  const DumpColors* colors_;
  const std::vector<std::uint8_t>* marks_ = nullptr;
};

class DumpTextZone final : public BZoneChar {
 public:
  DumpTextZone(std::uint32_t id, GlyphCache* font, const DumpColors* colors);
  // The zone's width for bytes characters.
  void SetByteCount(int bytes);
  // Printable ASCII as it is, every other byte as '.'.
  void SetRow(const std::uint8_t* bytes, int count, const std::vector<std::uint8_t>* marks);
  QString TextOf() const override { return text_; }
  // The byte under line x, or -1.
  int ByteAt(int x) const;
  int Draw(ZonePaint& paint, const QRect& row) override;

 private:
  const DumpColors* colors_;
  const std::vector<std::uint8_t>* marks_ = nullptr;
  QString text_;
};

}  // namespace kv::ui
