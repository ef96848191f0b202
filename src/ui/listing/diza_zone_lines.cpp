/*
 * Builds and fills the zone lines the listing draws for each row kind. The body line holds
 * bookmark, reference, collapse, address, dump and body zones with separators between them. The
 * text lines share the body line's first three zones and add one comment, name or stretch zone.
 * Build creates the zones once and ends with Apply, which may run again to restyle them. Fill
 * loads one row into the zones before drawing, so the same zones draw every row in turn.
 */
#include "ui/listing/diza_zone_lines.h"

#include <algorithm>

#include "document/bookmark_store.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

template <typename T, typename... Args>
T* AddZone(BZoneLine& line, std::vector<std::shared_ptr<BZone>>&, Args&&... args) {
  auto zone = std::make_shared<T>(std::forward<Args>(args)...);
  // The raw pointer is taken before the shared pointer is moved into the line; the line then keeps
  // the zone alive for as long as it holds it.
  T* raw = zone.get();
  line.Add(std::move(zone));
  return raw;
}

}  // namespace

void DizaBodyZoneline::Build(const DizaLineStyle& style) {
  bookmark_ = AddZone<ZoneBookmark>(*this, zones_, kZoneBookmark);
  refers_ = AddZone<ZoneRefers>(*this, zones_, kZoneRefers);
  collapse_ = AddZone<ZoneCollapse>(*this, zones_, kZoneCollapse);
  AddSeparator(style.separator);
  address_ = AddZone<ZoneAddress>(*this, zones_, kZoneAddress, style.code);
  address_->SetMargin(4);
  AddSeparator(style.separator);
  dump_ = AddZone<ZoneDizaDump>(*this, zones_, kZoneDump, style.dumpBytes, style.dump);
  AddSeparator(style.separator);
  body_ = AddZone<ZoneDizaBody>(*this, zones_, kZoneBody, style.code);
  Apply(style);
}

void DizaBodyZoneline::Apply(const DizaLineStyle& style) {
  for (const auto& zone : zones_) {
    // The cast relies on id 0 being used only by separators in this line.
    if (zone->Id() == 0) static_cast<ZoneSeparator*>(zone.get())->SetColor(style.separator);
  }
  address_->SetFont(style.code);
  // SetWidth clamps to the maximum, so this gives the address zone its full allowed width.
  address_->SetWidth(address_->MaxWidth());
  address_->SetTextColor(style.addressText);
  address_->SetMarkerColor(style.markerColor);
  dump_->SetFont(style.dump);
  // The dump always shows at least one byte, even when the style asks for 0 or fewer.
  dump_->SetByteCount(std::max(1, style.dumpBytes));
  dump_->SetTextColor(style.palette[0]);
  dump_->SetMarkerColor(style.markerColor);
  dump_->SetFoundColor(style.foundColor);
  body_->SetFont(style.code);
  body_->SetPalette(style.palette);
  body_->SetMarkerColor(style.markerColor);
  body_->SetFoundColor(style.foundColor);
  body_->SetHoverColor(style.clickColor);
  // Hiding the dump hides the separator after it too, so the body zone moves left by both widths
  // at the next layout.
  SetZoneHidden(kZoneDump, !style.showDump);
}

void DizaBodyZoneline::Fill(const DizaRowView& view) {
  const PageRow& row = *view.row;
  // -1 (none) must stay negative: a colour is unsigned.
  bookmark_->SetColor(row.bookmark < 0 ? std::int64_t{-1}
                                       : std::int64_t{BookmarkStore::ShownColour(static_cast<std::uint32_t>(row.bookmark))});
  refers_->SetReferences(row.references);
  collapse_->SetKind(row.collapse);
  address_->SetHexText(ToQString(row.address.View()));
  // The byte count is capped at 0x10000 before it is narrowed to int.
  dump_->SetBytes(row.bytes.data(), static_cast<int>(std::min<std::size_t>(row.bytes.size(), 0x10000)));
  dump_->SetFileBytes(view.fileBytes);
  dump_->SetClickByte(view.clickByte, dump_->TextColor());
  body_->SetText(row.text, row.colors);
  body_->SetHover(view.hoverBegin, view.hoverEnd);
  // Markers are cleared for every row so a find mark from the previous row does not carry over.
  // Only find slots 0 and 1 set one.
  body_->SetMarker(-1, 0);
  dump_->SetMarker(-1, 0);
  if (view.findSlot == 0 || view.findSlot == 1) {
    const RowFindMark& find = row.finds[view.findSlot];
    body_->SetMarker(find.textStart, find.textLength);
    // The dump marker uses twice the byte numbers. A find at byte 3 for 2 bytes becomes start 6,
    // length 4.
    dump_->SetMarker(find.byteStart * 2, find.byteCount * 2);
  }
  regionStart_ = row.regionStart;
}

void DizaBodyZoneline::Draw(ZonePaint& paint, const QRect& row, int from, int to) {
  BZoneLine::Draw(paint, row, from, to);
  // The region tick sits at the right edge of the address zone. It is drawn only when that x lies
  // in [from, to), as a 5-pixel line halfway down the row.
  const int tick = address_->Left() + address_->VisibleWidth();
  if (!regionStart_ || tick < from || tick >= to) return;
  const int x = row.left() + tick;
  paint.painter.fillRect(QRect(x, row.top() + row.height() / 2, 5, 1), ThemeColor(kSlotRegionTick));
}

void DizaTextZoneline::Build(const DizaLineStyle& style) {
  // Each shared zone brings the separator after it in the body line, if there is one, so the
  // shared columns stay aligned.
  AddShared(body_, kZoneBookmark);
  AddShared(body_, kZoneRefers);
  AddShared(body_, kZoneCollapse);
  constexpr std::uint32_t kTextFlags = 0x6101;
  switch (kind_) {
    case kCommentLine: {
      auto zone = std::make_shared<ZoneComment>(kZoneComment, 512, kTextFlags, style.comment);
      text_ = zone.get();
      Add(std::move(zone));
      break;
    }
    case kNameLine: {
      auto zone = std::make_shared<BZoneString>(kZoneName, 256, kTextFlags, style.code);
      text_ = zone.get();
      Add(std::move(zone));
      break;
    }
    case kOnlineLine:
      // The online line gets no text zone, so text_ is left unset here and Apply and Fill leave
      // the text alone.
      Add(std::make_shared<ZoneStretch>(kZoneStretch, BZone::kStretch));
      break;
  }
  Apply(style);
}

void DizaTextZoneline::Apply(const DizaLineStyle& style) {
  if (text_ == nullptr) return;
  text_->SetMargin(4);
  text_->SetFont(kind_ == kCommentLine ? style.comment : style.code);
  text_->SetTextColor(kind_ == kCommentLine ? style.commentText : style.nameText);
  text_->SetFoundColor(style.foundColor);
  text_->SetMarkerColor(style.markerColor);
}

void DizaTextZoneline::Fill(const DizaRowView& view) {
  const PageRow& row = *view.row;
  // These zones are the body line's own objects. They are reset here, or they would still show the
  // last body row's bookmark and references.
  body_.Bookmark()->SetColor(-1);
  body_.Refers()->SetReferences(0);
  body_.Collapse()->SetKind(row.collapse);
  if (text_ == nullptr) return;
  text_->SetText(ToQString(row.text));
  text_->SetMarker(-1, 0);
  if (view.findSlot == 0 || view.findSlot == 1) {
    text_->SetMarker(row.finds[view.findSlot].textStart, row.finds[view.findSlot].textLength);
  }
}

// Without a background of its own the stretch paints the row's (a cursor or
// selected row past the end shows as one).
void DizaNullZoneline::Build(const DizaLineStyle&) {
  Add(std::make_shared<ZoneStretch>(kZoneStretch, BZone::kStretch | BZone::kPaintEmpty));
}

void DizaNullZoneline::Apply(const DizaLineStyle&) {}

}  // namespace kv::ui
