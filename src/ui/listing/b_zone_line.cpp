/*
 * Keeps a line kind's zones in order and runs lookup, hiding, layout, hit testing and drawing over
 * them. A separator is known everywhere by id 0 standing right after the zone it belongs to.
 * Lookups that find nothing return the line's ZoneNil, never null, so callers can call through the
 * result without checking.
 */
#include "ui/listing/b_zone_line.h"

namespace kv::ui {

void BZoneLine::AddSeparator(QColor color) {
  BZone* before = zones_.empty() ? nullptr : zones_.back().get();
  if (before != nullptr && (before->Flags() & BZone::kNoResize) != 0) before = nullptr;
  zones_.push_back(std::make_shared<ZoneSeparator>(color, before));
}

void BZoneLine::AddShared(const BZoneLine& from, std::uint32_t id) {
  const auto& theirs = from.zones_;
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (theirs[i]->Id() != id) continue;
    // The shared pointer itself is pushed, so both lines hold one zone object: a width or hidden
    // change made through either line shows in both.
    zones_.push_back(theirs[i]);
    if (i + 1 < theirs.size() && theirs[i + 1]->Id() == 0) zones_.push_back(theirs[i + 1]);
    return;
  }
}

BZone* BZoneLine::ZoneById(std::uint32_t id) const {
  for (const auto& zone : zones_) {
    if (zone->Id() == id) return zone.get();
  }
  return &nil_;
}

void BZoneLine::SetZoneHidden(std::uint32_t id, bool hidden) {
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    if (zones_[i]->Id() != id) continue;
    zones_[i]->SetHidden(hidden);
    if (i + 1 < zones_.size() && zones_[i + 1]->Id() == 0) zones_[i + 1]->SetHidden(hidden);
    return;
  }
}

int BZoneLine::Layout(int left, int right) {
  QRect running(QPoint(left, 0), QPoint(right, 0));
  int natural = left;
  for (const auto& zone : zones_) {
    const bool stretch = (zone->Flags() & BZone::kStretch) != 0;
    zone->Layout(running);
    // Stretch zones do not count toward the natural width. Zones 20 and 80 wide followed by a
    // stretch, laid out from 0, give 100 whatever right is.
    if (!stretch) natural = running.left();
  }
  return natural;
}

BZone* BZoneLine::ZoneAt(int x) const {
  // The search runs from the end so that a separator, which comes after its zone, wins where its
  // widened grip overlaps that zone.
  for (auto zone = zones_.rbegin(); zone != zones_.rend(); ++zone) {
    if ((*zone)->HitTest(x)) return zone->get();
  }
  return &nil_;
}

void BZoneLine::Draw(ZonePaint& paint, const QRect& row, int from, int to) {
  for (const auto& zone : zones_) {
    const int width = zone->VisibleWidth();
    // Zones with no visible width, or lying wholly outside [from, to), are skipped before
    // BeginRow, so only zones that reach the range get any paint calls.
    if (width == 0 || zone->Left() >= to || zone->Left() + width <= from) continue;
    zone->BeginRow(paint, row);
    zone->SetHighlight(highlight_);
    zone->Draw(paint, row);
  }
}

}  // namespace kv::ui
