// BZoneLine: the zones of one line kind, laid out left to right once per
// width change and drawn row by row.
//
// Layout runs a rectangle over the zones: a hidden zone takes nothing, a
// stretch zone takes the rest of the line, any other zone its width. A
// separator follows the zone it resizes; hiding a zone hides the separator
// after it too, so the zones behind move left by both widths. Zones shared
// with another line (AddShared) keep the columns of different line kinds
// aligned. Interface thread.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <climits>
#include <memory>
#include <vector>

#include "ui/listing/b_zone.h"

namespace kv::ui {

class BZoneLine {
 public:
  BZoneLine() = default;
  virtual ~BZoneLine() = default;
  BZoneLine(const BZoneLine&) = delete;
  BZoneLine& operator=(const BZoneLine&) = delete;

  void Add(std::shared_ptr<BZone> zone) { zones_.push_back(std::move(zone)); }
  // A separator in color that resizes the zone before it unless that zone
  // has the no-resize flag.
  void AddSeparator(QColor color);
  // The zone with id of from, and the separator after it there.
  void AddShared(const BZoneLine& from, std::uint32_t id);

  // The zone with id, or the line's ZoneNil.
  BZone* ZoneById(std::uint32_t id) const;
  // Hides or shows the zone with id and the separator after it.
  void SetZoneHidden(std::uint32_t id, bool hidden);
  // Lays the zones out over [left, right]; returns the right edge of the
  // last zone that is not a stretch (the line's natural width).
  int Layout(int left, int right);
  // The zone under line x: the last zone whose HitTest takes x, else ZoneNil.
  BZone* ZoneAt(int x) const;
  const std::vector<std::shared_ptr<BZone>>& Zones() const { return zones_; }

  void SetHighlightText(const QString& text) { highlight_ = text; }
  const QString& HighlightText() const { return highlight_; }

  // Draws the zones into row: BeginRow, SetHighlight, Draw for each zone
  // with a width that reaches into line columns [from, to).
  virtual void Draw(ZonePaint& paint, const QRect& row, int from = 0, int to = INT_MAX);

 protected:
  std::vector<std::shared_ptr<BZone>> zones_;
  mutable ZoneNil nil_;
  QString highlight_;
};

}  // namespace kv::ui
