// WalkPage: the fill of a page and its emergency restart.
#include "listing/walk_page.h"

#include <algorithm>

#include "document/file_document.h"
#include "listing/diza_walk.h"

namespace kv {

const DIZA_POS& WalkPage::Row(std::int32_t i) const {
  // positions_ only grows, so after a smaller fill it can hold stale entries past rows_. Checking
  // i against rows_ keeps them out of reach.
  if (i < 0 || i > rows_ || static_cast<std::size_t>(i) >= positions_.size()) return kEmptyPosition;
  return positions_[static_cast<std::size_t>(i)];
}

std::int32_t WalkPage::Walk(FileDocument& document, bool onlineLines, bool fromFirstLine) {
  DizaWalk walk(document);
  walk.SetOnlineLines(onlineLines);
  if (fromFirstLine) {
    walk.SetFirstLine();
  } else {
    walk.SetPosition(top_);
  }
  // firstEmpty stays rows_ + 1 until the walk first reports an empty position.
  std::int32_t firstEmpty = rows_ + 1;
  for (std::int32_t row = 0; row <= rows_; ++row) {
    if (row > 0) walk.Next();
    positions_[static_cast<std::size_t>(row)] = walk.Position();
    if (walk.IsEmpty() && firstEmpty > rows_) firstEmpty = row;
  }
  // The walk's normalised first position becomes the new top; an empty first row leaves top_
  // unchanged.
  if (!positions_[0].IsEmpty()) top_ = positions_[0];
  return firstEmpty;
}

bool WalkPage::Fill(FileDocument& document, std::int32_t rows, bool onlineLines) {
  rows_ = std::max<std::int32_t>(rows, 1);
  if (positions_.size() < static_cast<std::size_t>(rows_) + 1) positions_.resize(static_cast<std::size_t>(rows_) + 1);
  if (document.SegmentCount() == 0) {
    std::fill(positions_.begin(), positions_.end(), kEmptyPosition);
    cursor_ = 0;
    return false;
  }
  const bool cursorWasValid = cursor_ >= 0;
  std::int32_t firstEmpty = Walk(document, onlineLines, false);
  // The cursor moves above the first empty row. When even row 0 is empty, it becomes -1 until the
  // restart below.
  if (cursor_ >= firstEmpty) cursor_ = firstEmpty - 1;
  // A firstEmpty above 0 means row 0 holds a line, so no restart is needed.
  if (firstEmpty > 0) return false;

  if (cursorWasValid) document.Log(u"%s", u"DP emergency mode");
  firstEmpty = Walk(document, onlineLines, true);
  // A cursor that was -1 before the fill stays -1.
  if (cursorWasValid) cursor_ = firstEmpty > 0 ? 0 : -1;
  return true;
}

}  // namespace kv
