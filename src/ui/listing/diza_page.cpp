/*
 * Drives the listing's page over a FileDocument. Each move builds a PageMoves over the document,
 * the WalkPage and the row count, lets it shift the top and cursor, then calls MakeRows. MakeRows
 * rebuilds the PageRows and the per-row file byte counts that drawing reads. Fill re-walks from
 * the current top instead of moving. The scroll range, thumb and track ticks come from the
 * document's segment list. Most methods return 0, 1, false or -1 when no document is set.
 */
#include "ui/listing/diza_page.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/page_moves.h"
#include "listing/show_as_record.h"
#include "platform/lock.h"
#include "ui/listing/zone_paint.h"

namespace kv::ui {

void DizaPage::SetDocument(FileDocument* document) {
  document_ = document;
  Reset();
}

void DizaPage::Reset() {
  page_ = WalkPage();
  selection_.Clear();
  rows_ = PageRows();
  // fileBytes_ is sized to the page's row count first, so FileBytes(i) can index every visible row
  // even when no document is set.
  fileBytes_.assign(static_cast<std::size_t>(state_.page), 0);
  state_.position = state_.rangeStart = state_.rangeEnd = 0;
  fills_ = 0;
  if (document_ != nullptr) Fill();
}

template <typename Move>
void DizaPage::Moved(Move move) {
  // Without a document nothing moves and the rows are not remade.
  if (document_ == nullptr) return;
  PageMoves moves(*document_, page_, state_.page, onlineLines_);
  move(moves);
  MakeRows();
}

void DizaPage::Top() { Moved([](PageMoves& m) { m.Top(); }); }
void DizaPage::Bottom() { Moved([](PageMoves& m) { m.Bottom(); }); }
void DizaPage::LineUp() { Moved([](PageMoves& m) { m.LineUp(); }); }
void DizaPage::LineDown() { Moved([](PageMoves& m) { m.LineDown(); }); }
void DizaPage::PageUp() { Moved([](PageMoves& m) { m.PageUp(); }); }
void DizaPage::PageDown() { Moved([](PageMoves& m) { m.PageDown(); }); }
void DizaPage::ThumbTo(std::int64_t thumb) { Moved([thumb](PageMoves& m) { m.ThumbTo(thumb); }); }

void DizaPage::Lines(std::int32_t lines) {
  if (lines == 0) return;
  // PageMoves counts rotation units; three lines a notch.
  const std::int32_t rotation = -lines * PageMoves::kWheelNotch / PageMoves::kWheelLines;
  Moved([rotation](PageMoves& m) { m.Wheel(rotation); });
}

bool DizaPage::GoToAddress(Address address) {
  bool done = false;
  // done is captured by reference and stays false when Moved returns early without a document.
  Moved([&](PageMoves& m) { done = m.GoToAddress(address); });
  return done;
}

bool DizaPage::GoTo(const DIZA_POS& position) {
  bool done = false;
  Moved([&](PageMoves& m) { done = m.GoTo(position); });
  return done;
}

bool DizaPage::GoBack() {
  bool done = false;
  Moved([&](PageMoves& m) { done = m.GoBack(); });
  return done;
}

bool DizaPage::ApplyShowAs(const DIZA_POS& change) {
  if (document_ == nullptr) return false;
  // The markup lock is held from the change through the top's update and the refill, so the walk
  // sees the new form.
  LockGuard markup(document_->MarkupLock());
  if (!ApplyShowAsChange(*document_, change)) return false;
  DIZA_POS top = page_.Top();
  // The top is changed on a copy and set back only when FollowShowAsChange reports it stood on the
  // changed record.
  if (FollowShowAsChange(top, change)) page_.SetTop(top);
  Fill();
  return true;
}

void DizaPage::SetCursor(std::int32_t row) {
  if (row < 0 || row >= state_.page) return;
  // An empty row cannot take the cursor, except row 0, so a page with no lines can still hold a
  // cursor.
  if (rows_.Count() > row && rows_.Row(row).IsEmpty() && row > 0) return;
  page_.SetCursor(row);
}

void DizaPage::SetRows(std::int32_t rows) {
  BScrollPager::SetRows(rows);
  // When the page shrinks below the cursor, the cursor moves to the last row. With cursor 30 and
  // 20 rows it becomes 19.
  if (page_.Cursor() >= state_.page) page_.SetCursor(state_.page - 1);
  Fill();
}

void DizaPage::Fill() {
  if (document_ == nullptr) return;
  page_.Fill(*document_, state_.page, onlineLines_);
  MakeRows();
}

void DizaPage::MakeRows() {
  // Every rebuild counts, whether it follows a move or a Fill.
  ++fills_;
  // The counts are zeroed each time, so rows that are not body rows, or have no bytes, report 0.
  fileBytes_.assign(static_cast<std::size_t>(state_.page), 0);
  if (document_ == nullptr) return;
  PageRowOptions options;
  options.onlineLines = onlineLines_;
  LockGuard markup(document_->MarkupLock());
  rows_.Fill(*document_, page_.Top(), state_.page, options, &marks_);
  for (std::int32_t i = 0; i < rows_.Count(); ++i) {
    const PageRow& row = rows_.Row(i);
    if (!row.IsBody() || row.bytes.empty()) continue;
    const std::int64_t file = document_->Segments().FileBytesFrom(row.position.address);
    // The file's bytes from the row's address can exceed the row or fall below zero, so they are
    // clamped to the row. A 16-byte row with 40 file bytes left reports 16; with 5 left, 5.
    fileBytes_[static_cast<std::size_t>(i)] =
        static_cast<int>(std::clamp<std::int64_t>(file, 0, static_cast<std::int64_t>(row.bytes.size())));
  }
}

std::int64_t DizaPage::RowKey(std::int32_t row) const {
  // Rows past the fill and empty rows have no key.
  if (row < 0 || row >= rows_.Count() || rows_.Row(row).IsEmpty()) return -1;
  return rows_.Row(row).position.address;
}

int DizaPage::RowMark(std::int32_t row) const {
  if (row < 0 || row >= rows_.Count() || rows_.Row(row).IsEmpty()) return 0;
  return selection_.RowMark(rows_.Row(row).position);
}

std::int64_t DizaPage::Range() const {
  if (document_ == nullptr) return 0;
  WalkPage scratch;
  // A scratch one-row page keeps the range independent of where the real page stands.
  return PageMoves(*document_, scratch, 1).Range();
}

std::int64_t DizaPage::First() const {
  if (document_ == nullptr) return 0;
  LockGuard markup(document_->MarkupLock());
  // An empty segment list gives 0 for both First and Last.
  return document_->Segments().Count() == 0 ? 0 : document_->Segments().LowestStart();
}

std::int64_t DizaPage::Last() const {
  if (document_ == nullptr) return 0;
  LockGuard markup(document_->MarkupLock());
  return document_->Segments().Count() == 0 ? 0 : document_->Segments().HighestEnd();
}

void DizaPage::SyncThumb() {
  // The thumb is counted in bytes from 0 up to the document's range.
  state_.rangeStart = 0;
  if (document_ == nullptr) {
    state_.rangeEnd = state_.position = 0;
    return;
  }
  PageMoves moves(*document_, page_, state_.page, onlineLines_);
  state_.rangeEnd = moves.Range();
  state_.position = moves.Thumb();
}

std::int64_t DizaPage::PageUnits() const {
  if (document_ == nullptr || page_.Top().IsEmpty()) return 1;
  const DIZA_POS& next = page_.NextPage();
  // On the last page the bytes run to the document's last address.
  const Address end = next.IsEmpty() ? static_cast<Address>(Last()) : next.address;
  // At least 1, so the scroll bar never gets an empty page.
  return std::max<std::int64_t>(1, document_->Distance(page_.Top().address, end));
}

void DizaPage::DrawTrack(QPainter& painter, const QRect& track, const QRect& thumb) {
  if (document_ == nullptr) return;
  const std::int64_t range = std::max<std::int64_t>(1, Range());
  painter.setPen(ThemeColor(kSlotSegmentMark));
  LockGuard markup(document_->MarkupLock());
  const SegmentList& segments = document_->Segments();
  std::int64_t below = 0;
  // The tick position runs along the track's longer side, so the same code serves vertical and
  // horizontal tracks.
  const int length = track.height() >= track.width() ? track.height() : track.width();
  for (std::int32_t i = 0; i + 1 < segments.Count(); ++i) {
    below += segments.SegmentAt(i)->Size();
    // One tick follows each segment but the last. If segments of 100 and 300 bytes give a range of
    // 400 on a 200-pixel track, the single tick falls at 100*200/400 = 50.
    DrawTrackTick(painter, track, thumb, static_cast<int>(static_cast<double>(below) * length / static_cast<double>(range)));
  }
}

}  // namespace kv::ui
