// PageSelection: the Shift rule and the byte range of a line selection.
#include "listing/page_selection.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/diza.h"
#include "platform/lock.h"

namespace kv {
namespace {

// Listing order compares addresses first; the line word only breaks ties within one address. So
// every line at 0x0F comes before any line at 0x10, and at 0x10 the lines follow their rising
// words.
bool Before(const DIZA_POS& a, const DIZA_POS& b) {
  return a.address != b.address ? a.address < b.address : a.line < b.line;
}

}  // namespace

// Without Shift the selection is always dropped, and the return only reports whether one existed.
// With Shift a fixed selection is cleared first, so the next check starts a fresh one at the
// cursor. An extending selection is kept as it is. An empty cursor position starts nothing.
bool PageSelection::BeforeMove(bool shift, const DIZA_POS& cursor) {
  if (!shift) {
    const bool had = state_ != SelectionState::kNone;
    Clear();
    return had;
  }
  if (state_ == SelectionState::kFixed) Clear();
  if (state_ == SelectionState::kNone && !cursor.IsEmpty()) StartAt(cursor);
  return false;
}

// Only an extending selection follows the cursor, and an empty cursor position leaves its other
// end where it was.
bool PageSelection::AfterMove(const DIZA_POS& cursor) {
  if (state_ != SelectionState::kExtending || cursor.IsEmpty()) return false;
  otherEnd_ = cursor;
  return true;
}

void PageSelection::ShiftReleased() {
  if (state_ == SelectionState::kExtending) state_ = SelectionState::kFixed;
}

void PageSelection::StartAt(const DIZA_POS& position) {
  state_ = SelectionState::kExtending;
  anchor_ = position;
  otherEnd_ = position;
}

void PageSelection::Clear() {
  state_ = SelectionState::kNone;
  anchor_ = kEmptyPosition;
  otherEnd_ = kEmptyPosition;
}

// The ends may lie in either order, so they are sorted first. Both ends count as inside. The mark
// is the state's own value: 1 while extending, 2 once fixed.
std::uint8_t PageSelection::RowMark(const DIZA_POS& row) const {
  if (state_ == SelectionState::kNone || row.IsEmpty()) return 0;
  const DIZA_POS& low = Before(otherEnd_, anchor_) ? otherEnd_ : anchor_;
  const DIZA_POS& high = Before(otherEnd_, anchor_) ? anchor_ : otherEnd_;
  if (Before(row, low) || Before(high, row)) return 0;
  return static_cast<std::uint8_t>(state_);
}

// Only the ends' addresses count; their line words do not. Example: anchor 0x100 and other end
// 0x120, whose line is 4 bytes long, give start 0x100 and length 0x20 + 4 = 0x24. The last line
// counts as at least 1 byte, and as exactly 1 byte when the document has no region table.
bool PageSelection::ByteRange(FileDocument& document, Address* start, std::int64_t* length) const {
  if (state_ == SelectionState::kNone) return false;
  const Address low = std::min(anchor_.address, otherEnd_.address);
  const Address high = std::max(anchor_.address, otherEnd_.address);
  LockGuard markup(document.MarkupLock());
  DizaTable* table = DizaTable::Of(document);
  const std::int64_t last = table != nullptr ? std::max<std::int64_t>(table->LineLength(high), 1) : 1;
  *start = low;
  *length = high - low + last;
  return true;
}

}  // namespace kv
