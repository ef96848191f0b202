/*
 * Gives each zone a column in a line. Layout takes the zone's left edge and width from a running
 * rectangle. CellRect, HitTest and the Draw overrides then place that column in any row. The base
 * zone paints nothing. The stretch zone fills its column only with the paint-empty flag. The
 * separator draws a one-pixel rule and widens its hit area by a grip on each side.
 */
#include "ui/listing/b_zone.h"

#include <algorithm>

namespace kv::ui {

BZone::BZone(std::uint32_t id, int width, std::uint32_t flags)
    : id_(id), width_(width), maxWidth_(width), flags_(flags) {}

int BZone::Draw(ZonePaint&, const QRect&) { return VisibleWidth(); }

int BZone::Layout(QRect& running) {
  // A hidden zone leaves running untouched, so the next zone takes its place and its left edge
  // keeps its old value.
  if (hidden_) return 0;
  left_ = running.left();
  if ((flags_ & kStretch) != 0) {
    // A stretch takes all that is left. If running spans 100..399, the width is 300 and running
    // ends empty (left 400, right 399), so any zone after it gets nothing. The max with 0 stops an
    // already empty rectangle giving a negative width.
    width_ = maxWidth_ = std::max(0, running.right() + 1 - running.left());
    running.setLeft(running.right() + 1);
    return width_;
  }
  running.setLeft(running.left() + width_);
  return width_;
}

// The width never passes the maximum; asking for 500 with a maximum of 300 gives 300.
void BZone::SetWidth(int width) { width_ = std::min(width, maxWidth_); }

void BZone::SetMaxWidth(int width) {
  maxWidth_ = width;
  width_ = std::min(width_, width);
}

bool BZone::HitTest(int x) const { return !hidden_ && x >= left_ && x < left_ + width_; }

QRect BZone::CellRect(const QRect& row) const {
  if (hidden_) return QRect(kHiddenCell, kHiddenCell, kHiddenCell, kHiddenCell);
  return ColumnOf(row).adjusted(margin_, 0, -margin_, 0);
}

bool BZone::SetHidden(bool hidden) {
  const bool previous = hidden_;
  hidden_ = hidden;
  return previous;
}

int ZoneStretch::Draw(ZonePaint& paint, const QRect& row) {
  if ((flags_ & kPaintEmpty) != 0) {
    paint.painter.fillRect(ColumnOf(row), background_.isValid() ? background_ : paint.background);
  }
  return 1;
}

ZoneSeparator::ZoneSeparator(QColor color, BZone* resized) : BZone(0, 1, kNoResize), color_(color), resized_(resized) {}

int ZoneSeparator::Draw(ZonePaint& paint, const QRect& row) {
  if (hidden_) return 0;
  paint.painter.fillRect(QRect(row.left() + left_, row.top(), 1, row.height()), color_);
  return 1;
}

bool ZoneSeparator::HitTest(int x) const {
  return !hidden_ && resized_ != nullptr && x >= left_ - kGrip && x < left_ + width_ + kGrip;
}

bool ZoneSeparator::OnSetCursor(Qt::CursorShape* shape) {
  if (resized_ == nullptr) return false;
  *shape = Qt::SplitHCursor;
  return true;
}

}  // namespace kv::ui
