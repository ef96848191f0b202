// BScrollPagerYline: the pager of list panes whose rows come and go while
// they are shown, such as a log that drops its oldest lines as new ones
// arrive.
//
// Rows are numbered in the scroll state as ScrollPagerPage numbers them, and
// the moves are that pager's. What it adds is that every row carries a key
// that stays with its record (a log line's running number), told by the
// owner through YlineRows with keys rising with the rows. The top row and
// the cursor are remembered by key: after the rows changed (Sync) the view
// stands on the same records, a top whose record left gives way to the
// first record after it, and a cursor whose record left is dropped. Marked
// keys (a log's error lines) are drawn as ticks into the scroll bar's track
// at their rows' places, and leave with their records. Interface thread.
#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

#include "ui/listing/b_scroll_pager.h"

namespace kv::ui {

class YlineRows {
 public:
  virtual ~YlineRows() = default;
  virtual std::int64_t YlineCount() const = 0;
  // The key of row index (0 <= index < count); keys rise with the index.
  virtual std::int64_t YlineKey(std::int64_t index) const = 0;
  // The index of the first row whose key is not below key (count when none).
  virtual std::int64_t YlineIndex(std::int64_t key) const = 0;
};

class BScrollPagerYline : public ScrollPagerPage {
 public:
  explicit BScrollPagerYline(const YlineRows& rows) : rows_(rows) {}

  // The rows changed: the range follows their count, the top stays on its
  // record (on the last page instead when followEnd), the cursor stays on
  // its record or is dropped, and marks of records that left are dropped.
  void Sync(bool followEnd);
  // The last row is on the page.
  bool ShowsEnd() const { return state_.position + state_.page >= state_.rangeEnd; }
  // The key of the top row, -1 without rows.
  std::int64_t TopKey() const { return RowKey(0); }
  std::int64_t RowKey(std::int32_t row) const override;
  // The visible row of key, -1 when it is not on the page.
  std::int32_t RowOfKey(std::int64_t key) const;

  void SetCursorKey(std::int64_t key) { cursorKey_ = key; }
  std::int64_t CursorKey() const { return cursorKey_; }
  bool IsCursorRow(std::int32_t row) const override { return cursorKey_ >= 0 && RowKey(row) == cursorKey_; }

  // Marks key in the track (in ascending order it costs nothing to keep).
  void AddMark(std::int64_t key);
  void ClearMarks() { marks_.clear(); }
  const std::vector<std::int64_t>& Marks() const { return marks_; }
  // Ticks are drawn in color; an invalid colour draws none.
  void SetMarkColor(QColor color) { markColor_ = color; }
  // A tick across the track at each mark's row, one per pixel, none under
  // the thumb.
  void DrawTrack(QPainter& painter, const QRect& track, const QRect& thumb) override;

 protected:
  void Set(std::int64_t position) override;

 private:
  bool Holds(std::int64_t key) const;

  const YlineRows& rows_;
  std::int64_t topKey_ = -1;
  std::int64_t cursorKey_ = -1;
  std::vector<std::int64_t> marks_;
  QColor markColor_;
};

}  // namespace kv::ui
