// PageMoves: each move refills, walks and refills under the markup lock.
#include "listing/page_moves.h"

#include <algorithm>
#include <cstdlib>

#include "document/file_document.h"
#include "listing/diza_walk.h"
#include "platform/lock.h"

namespace kv {

// Rows are held at 1 or more, so LastRow() is never below 0 and each row loop covers at least one
// row.
PageMoves::PageMoves(FileDocument& document, WalkPage& page, std::int32_t rows, bool onlineLines)
    : document_(document), page_(page), rows_(std::max<std::int32_t>(rows, 1)), onlineLines_(onlineLines) {}

void PageMoves::Fill() { page_.Fill(document_, rows_, onlineLines_); }

void PageMoves::Top() {
  LockGuard markup(document_.MarkupLock());
  DizaWalk walk(document_);
  walk.SetOnlineLines(onlineLines_);
  walk.SetFirstLine();
  page_.SetTop(walk.Position());
  page_.SetCursor(0);
  Fill();
}

void PageMoves::Bottom() {
  LockGuard markup(document_.MarkupLock());
  DizaWalk walk(document_);
  walk.SetOnlineLines(onlineLines_);
  walk.SetLastLine();
  // A listing shorter than the page keeps its last line on the row the walk
  // back stopped at.
  const std::int32_t steps = walk.Up(LastRow());
  page_.SetTop(walk.Position());
  // With 10 rows and a 4-line listing, Up(9) stops after 3 steps at the first line, so the cursor
  // lands on row 3, the last line.
  page_.SetCursor(steps);
  Fill();
}

// Takes no lock of its own; LineUp and Wheel call it under the markup lock.
void PageMoves::StepUp() {
  if (page_.Cursor() > 0) {
    page_.SetCursor(page_.Cursor() - 1);
    return;
  }
  page_.SetCursor(0);
  DizaWalk walk(document_);
  walk.SetOnlineLines(onlineLines_);
  walk.SetPosition(page_.Top());
  if (walk.Up(1) == 1) page_.SetTop(walk.Position());
  Fill();
}

// Reads the rows of the last fill, so callers fill first. It refills only when it scrolls, and the
// cursor then keeps the last row.
void PageMoves::StepDown() {
  const std::int32_t cursor = page_.Cursor();
  if (cursor < 0) {
    page_.SetCursor(0);
    return;
  }
  if (cursor < LastRow()) {
    // An empty next row lies past the listing's end, and the cursor stays.
    if (!page_.Row(cursor + 1).IsEmpty()) page_.SetCursor(cursor + 1);
    return;
  }
  if (page_.NextPage().IsEmpty()) return;
  page_.SetTop(page_.Row(1));
  Fill();
}

void PageMoves::LineUp() {
  LockGuard markup(document_.MarkupLock());
  Fill();
  StepUp();
}

void PageMoves::LineDown() {
  LockGuard markup(document_.MarkupLock());
  Fill();
  StepDown();
}

void PageMoves::PageUp() {
  LockGuard markup(document_.MarkupLock());
  Fill();
  DizaWalk walk(document_);
  walk.SetOnlineLines(onlineLines_);
  walk.SetPosition(page_.Top());
  // With 20 rows and 5 lines above the top, Up takes 5 steps and the cursor goes to row 4.
  const std::int32_t steps = walk.Up(rows_);
  if (steps > 0) {
    page_.SetTop(walk.Position());
    // The old top is now row `steps`; near the first line that is above the
    // last row, and the cursor stays on the line just above the old top.
    page_.SetCursor(steps - 1);
  } else {
    page_.SetCursor(0);
  }
  Fill();
}

void PageMoves::PageDown() {
  LockGuard markup(document_.MarkupLock());
  Fill();
  if (!page_.NextPage().IsEmpty()) {
    page_.SetTop(page_.NextPage());
    page_.SetCursor(0);
  } else {
    page_.SetCursor(LastRow());
  }
  // The fill moves a cursor below the listing's end onto its last line.
  Fill();
}

std::int32_t PageMoves::WheelLines(std::int32_t rotation) {
  // Worked in 64 bits so the product cannot overflow. A rotation of -120 gives -3, returned as 3
  // lines down; a rotation of 30 gives 90 / 120 = 0, which is no move.
  const std::int64_t lines = static_cast<std::int64_t>(rotation) * kWheelLines / kWheelNotch;
  return static_cast<std::int32_t>(-lines);
}

void PageMoves::Wheel(std::int32_t rotation) {
  const std::int32_t lines = WheelLines(rotation);
  if (lines == 0) return;
  LockGuard markup(document_.MarkupLock());
  Fill();
  // Fills once up front because StepDown reads the page's rows; each step then refills only when
  // it scrolls.
  for (std::int32_t i = 0; i < std::abs(lines); ++i) {
    if (lines > 0) StepDown();
    else StepUp();
  }
}

std::int64_t PageMoves::Range() const {
  LockGuard markup(document_.MarkupLock());
  const SegmentList& segments = document_.Segments();
  if (segments.Count() == 0) return 0;
  return segments.Distance(segments.LowestStart(), segments.HighestEnd());
}

std::int64_t PageMoves::Thumb() const {
  LockGuard markup(document_.MarkupLock());
  const SegmentList& segments = document_.Segments();
  if (segments.Count() == 0 || page_.Top().IsEmpty()) return 0;
  return segments.Distance(segments.LowestStart(), page_.Top().address);
}

void PageMoves::ThumbTo(std::int64_t thumb) {
  LockGuard markup(document_.MarkupLock());
  const SegmentList& segments = document_.Segments();
  if (segments.Count() > 0) {
    Address address = segments.LowestStart();
    // A thumb of 0 or below stays at the lowest start; a thumb past the data clamps to the highest
    // end minus 1.
    if (thumb > 0) address = segments.MoveAddress(address, thumb);
    if (address >= segments.HighestEnd()) address = segments.HighestEnd() - 1;
    DizaWalk walk(document_);
    walk.SetOnlineLines(onlineLines_);
    walk.SetAddress(address);
    page_.SetTop(walk.Position());
  }
  Fill();
}

std::int32_t PageMoves::RowOf(const DIZA_POS& position) const {
  for (std::int32_t row = 0; row < rows_; ++row) {
    if (page_.Row(row) == position) return row;
  }
  return -1;
}

std::int32_t PageMoves::RowOfAddress(Address address) const {
  for (std::int32_t row = 0; row < rows_; ++row) {
    if (!page_.Row(row).IsEmpty() && page_.Row(row).address == address) return row;
  }
  return -1;
}

void PageMoves::ScrollTo(const DIZA_POS& target) {
  DizaWalk walk(document_);
  walk.SetOnlineLines(onlineLines_);
  walk.SetPosition(target);
  // Backs up at most a third of the rows: 30 rows give 10 lines up, fewer near the first line, and
  // steps is then the target's row.
  const std::int32_t steps = walk.Up(rows_ / 3);
  page_.SetTop(walk.Position());
  page_.SetCursor(steps);
  Fill();
  const std::int32_t row = RowOf(target);
  // Finds the target's row again after the fill and moves the cursor there when the target is on
  // the page.
  if (row >= 0) page_.SetCursor(row);
}

bool PageMoves::GoTo(const DIZA_POS& position) {
  LockGuard markup(document_.MarkupLock());
  // Opened before the walk, so the target line is not folded away.
  document_.Collapses().OpenAround(position.address);
  DIZA_POS target;
  {
    DizaWalk walk(document_);
    walk.SetOnlineLines(onlineLines_);
    if (!walk.SetPosition(position)) {
      Fill();
      return false;
    }
    target = walk.Position();
  }
  Fill();
  const std::int32_t row = RowOf(target);
  if (row >= 0) {
    page_.SetCursor(row);
    return true;
  }
  ScrollTo(target);
  return RowOf(target) >= 0;
}

bool PageMoves::GoToAddress(Address address) {
  LockGuard markup(document_.MarkupLock());
  Fill();
  {
    DizaWalk walk(document_);
    // Checked before the history record, so an address with no line records nothing.
    if (!walk.SetAddress(address)) return false;
  }
  if (page_.Cursor() >= 0) document_.BackHistory().Record(page_.Row(page_.Cursor()));
  document_.Collapses().OpenAround(address);
  DIZA_POS target;
  {
    DizaWalk walk(document_);
    walk.SetOnlineLines(onlineLines_);
    walk.SetAddress(address);
    target = walk.Position();
  }
  Fill();
  const std::int32_t row = RowOfAddress(target.address);
  if (row >= 0) {
    page_.SetCursor(row);
    return true;
  }
  ScrollTo(target);
  // Returns true even when the scroll leaves the target off the page, unlike GoTo.
  return true;
}

bool PageMoves::GoBack() {
  const DIZA_POS entry = document_.BackHistory().GoBack();
  if (entry.IsEmpty()) return false;
  // GoTo's result is dropped; GoBack reports only that an entry was there.
  GoTo(entry);
  return true;
}

}  // namespace kv
