// The five zone lines of the listing window, one per line kind: body lines
// (code and data), comment lines, name lines, on-line comment lines and the
// lines beyond the end. The body line owns the bookmark, reference and
// collapse columns; the other kinds share them, so every kind's text starts
// at the same column.
//
// A line is filled from one PageRow (what the listing walk made for the
// row) and what the window adds: how many of the row's bytes have file data,
// the clicked byte and the active find slot. Interface thread.
#pragma once

#include <array>
#include <memory>

#include "listing/page_rows.h"
#include "ui/listing/b_zone_line.h"
#include "ui/listing/zone_dump.h"
#include "ui/listing/zone_icons.h"
#include "ui/listing/zone_text.h"

namespace kv::ui {

// Zone ids of the listing.
inline constexpr std::uint32_t kZoneBookmark = 11;
inline constexpr std::uint32_t kZoneRefers = 12;
inline constexpr std::uint32_t kZoneCollapse = 13;
inline constexpr std::uint32_t kZoneAddress = 14;
inline constexpr std::uint32_t kZoneDump = 15;
inline constexpr std::uint32_t kZoneBody = 16;
inline constexpr std::uint32_t kZoneComment = 23;
inline constexpr std::uint32_t kZoneName = 33;
inline constexpr std::uint32_t kZoneStretch = 257;

struct DizaRowView {
  const PageRow* row = nullptr;
  int fileBytes = 0;   // bytes of the row with file data
  int clickByte = -1;  // the clicked byte's index in the row, -1 none
  int findSlot = -1;   // the active find slot, -1 none
  // The body text's columns [hoverBegin, hoverEnd) drawn in the click colour
  // (the word under the mouse that a click would follow).
  int hoverBegin = 0;
  int hoverEnd = 0;
};

// The fonts and colours the listing's lines are built and refreshed with.
struct DizaLineStyle {
  GlyphCache* code = nullptr;
  GlyphCache* dump = nullptr;     // the code font's digits of the dump zone
  GlyphCache* comment = nullptr;
  QColor separator;
  QColor addressText, markerColor, foundColor, clickColor, commentText, nameText, background;
  std::array<QColor, BZoneColorString::kPalette> palette{};
  int dumpBytes = 8;
  bool showDump = true;
};

class DizaZoneline : public BZoneLine {
 public:
  virtual void Build(const DizaLineStyle& style) = 0;
  // Colours, fonts and widths from style (options changed).
  virtual void Apply(const DizaLineStyle& style) = 0;
  virtual void Fill(const DizaRowView& view) = 0;
};

class DizaBodyZoneline final : public DizaZoneline {
 public:
  void Build(const DizaLineStyle& style) override;
  void Apply(const DizaLineStyle& style) override;
  void Fill(const DizaRowView& view) override;
  void Draw(ZonePaint& paint, const QRect& row, int from = 0, int to = INT_MAX) override;

  ZoneBookmark* Bookmark() const { return bookmark_; }
  ZoneCollapse* Collapse() const { return collapse_; }
  ZoneAddress* AddressZone() const { return address_; }
  ZoneDizaDump* Dump() const { return dump_; }
  ZoneDizaBody* Body() const { return body_; }
  ZoneRefers* Refers() const { return refers_; }

 private:
  ZoneBookmark* bookmark_ = nullptr;
  ZoneRefers* refers_ = nullptr;
  ZoneCollapse* collapse_ = nullptr;
  ZoneAddress* address_ = nullptr;
  ZoneDizaDump* dump_ = nullptr;
  ZoneDizaBody* body_ = nullptr;
  bool regionStart_ = false;
};

// Comment, name and on-line comment lines: the shared gutter columns and one
// text (or a stretch).
class DizaTextZoneline final : public DizaZoneline {
 public:
  enum Kind { kCommentLine, kNameLine, kOnlineLine };
  DizaTextZoneline(Kind kind, const DizaBodyZoneline& body) : kind_(kind), body_(body) {}
  void Build(const DizaLineStyle& style) override;
  void Apply(const DizaLineStyle& style) override;
  void Fill(const DizaRowView& view) override;

 private:
  Kind kind_;
  const DizaBodyZoneline& body_;
  BZoneString* text_ = nullptr;
};

class DizaNullZoneline final : public DizaZoneline {
 public:
  void Build(const DizaLineStyle& style) override;
  void Apply(const DizaLineStyle& style) override;
  void Fill(const DizaRowView&) override {}
};

}  // namespace kv::ui
