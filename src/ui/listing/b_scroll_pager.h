// BScrollPager: what a scroll bar, the keys and the wheel ask of a pane that
// shows rows, and the simple pagers of panes with numbered rows.
//
// A pager turns each scroll request into a new top; the pane refills and
// repaints afterwards. ScrollState holds the numbers a scroll bar draws
// (range, position, page); pagers over numbered rows keep their whole state
// there, the listing pager recomputes it in SyncThumb. Interface thread.
#pragma once

#include <QPainter>
#include <QRect>
#include <cstdint>

namespace kv::ui {

struct ScrollState {
  std::int64_t rangeStart = 0;
  std::int64_t rangeEnd = 0;
  std::int64_t position = 0;
  std::int32_t page = 1;      // rows of a page
  std::int32_t lineStep = 1;  // units of one row
};

class BScrollPager {
 public:
  virtual ~BScrollPager() = default;
  virtual void Top() = 0;
  virtual void Bottom() = 0;
  virtual void LineUp() = 0;
  virtual void LineDown() = 0;
  virtual void PageUp() = 0;
  virtual void PageDown() = 0;
  virtual void ThumbTo(std::int64_t thumb) = 0;
  virtual bool IsRowBusy(std::int32_t row) const = 0;
  // The key (address) of a visible row, -1 when none.
  virtual std::int64_t RowKey(std::int32_t row) const = 0;
  virtual bool IsCursorRow(std::int32_t row) const = 0;
  // 0 not selected, 1 extending, 2 fixed.
  virtual int RowMark(std::int32_t row) const = 0;
  virtual std::int64_t ExtraSize() const = 0;
  // Marks drawn into the scroll bar's track (thumb: where the thumb is).
  virtual void DrawTrack(QPainter& painter, const QRect& track, const QRect& thumb) {
    (void)painter, (void)track, (void)thumb;
  }
  // One mark across the track at offset at (pixels from the track's start
  // along its length), left out under the thumb.
  static void DrawTrackTick(QPainter& painter, const QRect& track, const QRect& thumb, int at);
  virtual void Reserved() {}
  virtual std::int64_t Range() const { return state_.rangeEnd - state_.rangeStart; }
  virtual void SyncThumb() {}
  virtual std::int64_t First() const { return state_.rangeStart; }
  virtual std::int64_t Last() const { return state_.rangeEnd; }
  // The units a page shows (the thumb's share of the range).
  virtual std::int64_t PageUnits() const { return std::int64_t{state_.page} * state_.lineStep; }

  // Lines down (negative: up) for a wheel move; pagers that can walk
  // several lines at once do so.
  virtual void Lines(std::int32_t lines) {
    for (std::int32_t i = 0; i < lines; ++i) LineDown();
    for (std::int32_t i = 0; i < -lines; ++i) LineUp();
  }
  // Rows of a page changed (the pane was resized).
  virtual void SetRows(std::int32_t rows) { state_.page = rows < 1 ? 1 : rows; }

  ScrollState& State() { return state_; }
  const ScrollState& State() const { return state_; }

 protected:
  ScrollState state_;
};

// Rows numbered from the range start: the dump pane's lines of bytes (a line
// step per row) and the list panes' rows (a step of 1).
class ScrollPagerPage : public BScrollPager {
 public:
  void Top() override { Set(state_.rangeStart); }
  void Bottom() override { Set(state_.rangeEnd); }
  void LineUp() override { Set(state_.position - state_.lineStep); }
  void LineDown() override { Set(state_.position + state_.lineStep); }
  void PageUp() override { Set(state_.position - std::int64_t{state_.page} * state_.lineStep); }
  void PageDown() override { Set(state_.position + std::int64_t{state_.page} * state_.lineStep); }
  void ThumbTo(std::int64_t thumb) override { Set(state_.rangeStart + thumb); }
  bool IsRowBusy(std::int32_t) const override { return false; }
  std::int64_t RowKey(std::int32_t row) const override {
    const std::int64_t key = state_.position + std::int64_t{row} * state_.lineStep;
    return row >= 0 && key < state_.rangeEnd ? key : -1;
  }
  bool IsCursorRow(std::int32_t row) const override { return row == cursor_; }
  int RowMark(std::int32_t) const override { return 0; }
  std::int64_t ExtraSize() const override { return 0; }
  void SyncThumb() override {}
  void SetCursor(std::int32_t row) { cursor_ = row; }

 protected:
  // The position kept inside [start, end - page] (never below start).
  virtual void Set(std::int64_t position);

  std::int32_t cursor_ = -1;
};

// The dump pane: the bottom is a page before the end and a thumb position is
// rounded up to a whole line.
class DumpScrollPager final : public ScrollPagerPage {
 public:
  void Bottom() override { Set(state_.rangeEnd - std::int64_t{state_.page} * state_.lineStep); }
  void ThumbTo(std::int64_t thumb) override;
};

}  // namespace kv::ui
