// PageSelection: the line selection of the listing window and its Shift rule.
//
// A selection runs from an anchor position to an other-end position, both
// listing line positions, in either order. It is extending while Shift is
// held (its other end follows the cursor) and fixed once Shift is released.
// Around every navigation move (keys, wheel) the window calls BeforeMove and
// AfterMove with the cursor row's position:
//  - with Shift held, a fixed selection is dropped and, when none is left, a
//    selection starts at the cursor (anchor and other end both there);
//  - without Shift an existing selection is dropped, and the window tells
//    the document (0x5E11 with code 0) so that every pane drops it;
//  - after the move an extending selection's other end follows the cursor,
//    and the window tells the document (0x5E11 with code 1).
// Positions compare in listing order: by address, then by line word (comment
// lines, names, the body line and the on-line comment lines of one address
// have rising words in that order). The byte range covers the lines from the
// lower end's address to the end of the higher end's line.
//
// Interface thread; ByteRange takes the markup lock for the line length.
#pragma once

#include <cstdint>

#include "document/diza_pos.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;

// The selection of the listing: none, extending (its other end follows the
// cursor while Shift is held) or fixed.
enum class SelectionState : std::uint8_t { kNone = 0, kExtending = 1, kFixed = 2 };

class PageSelection {
 public:
  SelectionState State() const { return state_; }
  const DIZA_POS& Anchor() const { return anchor_; }
  const DIZA_POS& OtherEnd() const { return otherEnd_; }

  // Before a move; returns true when a selection was dropped without Shift
  // (the document must be told).
  bool BeforeMove(bool shift, const DIZA_POS& cursor);
  // After a move; returns true when the other end followed the cursor (the
  // document must be told).
  bool AfterMove(const DIZA_POS& cursor);
  // Shift was released: an extending selection becomes fixed.
  void ShiftReleased();
  // Starts a selection at position (0x5E11 with code 1 from another pane).
  void StartAt(const DIZA_POS& position);
  void Clear();

  // 0 for a row outside the selection, else 1 while extending and 2 once
  // fixed.
  std::uint8_t RowMark(const DIZA_POS& row) const;
  // The selected bytes: from the lower end's address to the end of the
  // higher end's line. False without a selection.
  bool ByteRange(FileDocument& document, Address* start, std::int64_t* length) const;

 private:
  SelectionState state_ = SelectionState::kNone;
  DIZA_POS anchor_;
  DIZA_POS otherEnd_;
};

}  // namespace kv
