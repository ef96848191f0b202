/*
 * Implements the track tick, the clamped position of numbered rows and the dump pane's
 * line-rounded thumb.
 */
#include "ui/listing/b_scroll_pager.h"

#include <QPainter>
#include <algorithm>

namespace kv::ui {

void BScrollPager::DrawTrackTick(QPainter& painter, const QRect& track, const QRect& thumb, int at) {
  // A track taller than wide belongs to a vertical bar, so the tick runs across it.
  if (track.height() >= track.width()) {
    const int y = track.top() + at;
    if (y < thumb.top() || y > thumb.bottom()) painter.drawLine(track.left(), y, track.right(), y);
  } else {
    const int x = track.left() + at;
    if (x < thumb.left() || x > thumb.right()) painter.drawLine(x, track.top(), x, track.bottom());
  }
}

void ScrollPagerPage::Set(std::int64_t position) {
  // Example: start 0, end 100, page 10, step 1 gives last 90, so 95 becomes 90; a range shorter
  // than a page keeps the position at start.
  const std::int64_t last = std::max(state_.rangeStart, state_.rangeEnd - std::int64_t{state_.page} * state_.lineStep);
  state_.position = std::clamp(position, state_.rangeStart, last);
}

void DumpScrollPager::ThumbTo(std::int64_t thumb) {
  const std::int64_t step = std::max<std::int32_t>(1, state_.lineStep);
  // Thumb 17 with step 16 rounds up to 32 before Set clamps it.
  Set(state_.rangeStart + (thumb + step - 1) / step * step);
}

}  // namespace kv::ui
