/*
 * Ties a numbered-row pager to record keys: each Set records the top row's key, and Sync rebuilds
 * the range from the current row count and puts the top back on that key. Marks are kept sorted
 * and unique so the track can walk them in order.
 */
#include "ui/listing/b_scroll_pager_yline.h"

#include <QPainter>
#include <algorithm>

namespace kv::ui {

void BScrollPagerYline::Set(std::int64_t position) {
  ScrollPagerPage::Set(position);
  // Kept so Sync can find the same record after rows are added or dropped.
  topKey_ = RowKey(0);
}

std::int64_t BScrollPagerYline::RowKey(std::int32_t row) const {
  const std::int64_t index = state_.position + row;
  // Uses the smaller of the range end and the live count, since the rows may have changed since
  // the last Sync.
  if (row < 0 || row >= state_.page || index >= std::min(state_.rangeEnd, rows_.YlineCount())) return -1;
  return rows_.YlineKey(index);
}

bool BScrollPagerYline::Holds(std::int64_t key) const {
  const std::int64_t index = rows_.YlineIndex(key);
  // YlineIndex gives the first key not below key, so only an equal key there means the record is
  // still present.
  return index >= 0 && index < rows_.YlineCount() && rows_.YlineKey(index) == key;
}

std::int32_t BScrollPagerYline::RowOfKey(std::int64_t key) const {
  if (!Holds(key)) return -1;
  const std::int64_t row = rows_.YlineIndex(key) - state_.position;
  return row >= 0 && row < state_.page ? static_cast<std::int32_t>(row) : -1;
}

void BScrollPagerYline::Sync(bool followEnd) {
  const std::int64_t count = std::max<std::int64_t>(0, rows_.YlineCount());
  state_.rangeStart = 0;
  state_.rangeEnd = count;
  if (followEnd) Set(count);
  else Set(topKey_ >= 0 ? rows_.YlineIndex(topKey_) : 0);
  if (cursorKey_ >= 0 && !Holds(cursorKey_)) cursorKey_ = -1;
  std::erase_if(marks_, [this](std::int64_t key) { return !Holds(key); });
}

void BScrollPagerYline::AddMark(std::int64_t key) {
  if (marks_.empty() || key > marks_.back()) {
    marks_.push_back(key);
    return;
  }
  const auto at = std::lower_bound(marks_.begin(), marks_.end(), key);
  // key is not above the last mark here, so at is never the end; a duplicate is not inserted.
  if (*at != key) marks_.insert(at, key);
}

void BScrollPagerYline::DrawTrack(QPainter& painter, const QRect& track, const QRect& thumb) {
  const std::int64_t count = state_.rangeEnd;
  if (!markColor_.isValid() || marks_.empty() || count <= 0) return;
  const int length = track.height() >= track.width() ? track.height() : track.width();
  painter.setPen(markColor_);
  int drawn = -1;
  for (const std::int64_t key : marks_) {
    const std::int64_t index = std::min(rows_.YlineIndex(key), count - 1);
    // Example: count 1000, track 200 pixels, index 500 gives a tick at 100.
    const int at = static_cast<int>(static_cast<double>(index) * length / static_cast<double>(count));
    // Marks closer than a pixel share one tick.
    if (at == drawn) continue;
    drawn = at;
    DrawTrackTick(painter, track, thumb, at);
  }
}

}  // namespace kv::ui
