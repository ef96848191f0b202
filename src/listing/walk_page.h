// WalkPage: the positions of one page of the listing, filled by a walk.
//
// A page has a top position, a cursor row and, after a fill, one position
// per row plus one: the position after the last row is the next page's top
// (empty when the listing ends on this page). Fill walks forward from the
// top with one DizaWalk (closed collapses skipped), so the markup lock is held
// for the fill and no longer. Rows after the end of the listing are empty,
// and a cursor on or below the first empty row moves to the row before it.
//
// The top is normalised by the walk (an address between lines moves to its
// line's start) and kept as the first row. A page that comes out without any
// line (a top position that leads to no line, such as the empty position)
// starts over at the first line of the listing, so the listing is never left
// blank while the document has segments; when its cursor was valid, the
// document's log gets "DP emergency mode" and the cursor goes to row 0. A
// document without segments gives empty rows and the cursor on row 0.
//
// The listing window owns one page and calls Fill after every move and
// resize; the moves themselves (line, page, top, bottom) are the window's.
#pragma once

#include <cstdint>
#include <vector>

#include "document/diza_pos.h"

namespace kv {

class FileDocument;

class WalkPage {
 public:
  const DIZA_POS& Top() const { return top_; }
  void SetTop(const DIZA_POS& top) { top_ = top; }
  // The cursor row, -1 for none.
  std::int32_t Cursor() const { return cursor_; }
  void SetCursor(std::int32_t row) { cursor_ = row; }

  // Rows of the last fill; Row(i) for i in 0..Rows() (Row(Rows()) is the
  // next page's top); the empty position outside.
  std::int32_t Rows() const { return rows_; }
  const DIZA_POS& Row(std::int32_t i) const;
  const DIZA_POS& NextPage() const { return Row(rows_); }
  // True when the first row holds a line.
  bool HasLines() const { return !Row(0).IsEmpty(); }

  // Walks rows + 1 positions from the top (rows below 1 count as 1).
  // onlineLines false leaves the on-line comment lines out. Returns true
  // when the page had to start over at the first line.
  bool Fill(FileDocument& document, std::int32_t rows, bool onlineLines = true);

 private:
  // Stores rows_ + 1 positions walked from the top; returns the first empty
  // row, or rows_ + 1 when every row holds a line.
  std::int32_t Walk(FileDocument& document, bool onlineLines, bool fromFirstLine);

  std::vector<DIZA_POS> positions_;
  DIZA_POS top_;
  std::int32_t rows_ = 0;
  std::int32_t cursor_ = 0;
};

}  // namespace kv
