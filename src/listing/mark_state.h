// MarkState: the collapse mark drawn in the gutter of a listing line.
//
// The mark depends on the innermost collapse around the line and on the line
// that follows it in the listing without collapses folded (the mark of a line
// inside a closed collapse is asked for only while the collapse is open, and
// the closing corner must sit on the last line the collapse covers).
#pragma once

#include <cstdint>

#include "document/diza_pos.h"

namespace kv {

class FileDocument;

enum CollapseMark : std::int32_t {
  kMarkNone = 0,
  kMarkClosedBox = 1,
  kMarkOpenBox = 2,
  kMarkVerticalLine = 3,
  kMarkClosingCorner = 4,
};

// The mark of the line at position; takes the markup lock.
CollapseMark MarkState(FileDocument& document, const DIZA_POS& position);

}  // namespace kv
