// MarkState: the collapse mark drawn in the gutter of a listing line.
//
// The mark depends on the innermost collapse around the line and on the line
// that follows it in the listing without collapses folded (the mark of a line
// inside a closed collapse is asked for only while the collapse is open, and
// the closing corner must sit on the last line the collapse covers).
//
// CollapseMarkIn is the rule itself, given the innermost collapse and a way
// to learn the address of that following line; it asks for the address only
// where the mark depends on it. MarkState answers for one position with a
// walker of its own; the rows of a page (page_rows.h) answer from the walk
// that makes them.
#pragma once

#include <cstdint>

#include "document/collapse_table.h"
#include "document/diza_pos.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;

enum CollapseMark : std::int32_t {
  kMarkNone = 0,
  kMarkClosedBox = 1,
  kMarkOpenBox = 2,
  kMarkVerticalLine = 3,
  kMarkClosingCorner = 4,
};

// The mark of the line at position whose innermost collapse is collapse.
// nextAddress() is the address of the line after it in the listing with
// collapses unfolded, -1 when it is the last line.
template <class NextAddress>
CollapseMark CollapseMarkIn(const CollapseTable& collapses, const _COLLAPSE& collapse, const DIZA_POS& position,
                            NextAddress&& nextAddress) {
  auto nextLineInside = [&] {
    const Address next = nextAddress();
    return next != kNoAddress && next < collapse.end;
  };
  if (position.address != collapse.start) return nextLineInside() ? kMarkVerticalLine : kMarkClosingCorner;
  const std::uint32_t group = position.line >> 28;
  // Comment and name lines (groups below the body groups) and on-line lines.
  if (group < 6) return collapses.Depth(position.address) > 0 ? kMarkVerticalLine : kMarkNone;
  if (group == 15) return kMarkVerticalLine;
  if (!nextLineInside()) return kMarkNone;
  return (collapse.flags & kCollapseClosed) != 0 ? kMarkClosedBox : kMarkOpenBox;
}

// The mark of the line at position; takes the markup lock.
CollapseMark MarkState(FileDocument& document, const DIZA_POS& position);

}  // namespace kv
