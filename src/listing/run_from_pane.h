// MakerPane and the listing commands that change regions.
//
// The listing window implements MakerPane: its selection as a byte range,
// its cursor, the array dialog, and what it does after a change. The
// commands are plain functions over that interface, so every rule of a
// command (which range a maker gets, when two dumps are joined, where a
// region break goes) is decided here, in the core, and the window only asks.
//
// Each command holds the document's markup lock while it reads or changes
// the region table (a maker holds it for its life).
#pragma once

#include <cstdint>

#include "document/diza_pos.h"
#include "foundation/types.h"
#include "listing/show_as_array.h"

namespace kv {

class FileDocument;
class DizaTable;

class MakerPane {
 public:
  virtual ~MakerPane() = default;

  // The selection as a byte range: true, with its lower end and its length,
  // when the listing has one.
  virtual bool Selection(Address* start, std::int64_t* length) const = 0;
  // True when the selection is finished (no longer following the cursor).
  virtual bool SelectionFixed() const = 0;
  // The address that commands use (the click address on the cursor row, or
  // the cursor row's address).
  virtual Address CursorAddress() const = 0;
  // The position of the cursor row (address and line word).
  virtual DIZA_POS CursorLine() const = 0;

  virtual void ClearSelection() = 0;
  // Tells the document's windows that the markup changed.
  virtual void MarkupChanged() = 0;
  virtual void Repaint() = 0;
  // Shows the array dialog over values and the process-wide checks; true on
  // OK (the dialog has updated both).
  virtual bool ShowArrayDialog(ArrayDialogValues& values, ArrayDialogChecks& checks) = 0;
};

// The end of the byte lines of a selection [start, x): x itself when an end
// mark stands at x or holds it; the first record after x when a dump holds x;
// otherwise the first record after that one (or that record when it is an
// end mark).
Address BytelineEnd(const DizaTable& table, Address x);

// The Dump command without a selection on a dump line that starts exactly at
// a dump record following another dump of the same segment: the two dumps
// are joined (the record goes, the collapses over the joined part are
// dropped and a collapse ending at the record is extended over it). True
// when they were joined.
bool JoinDumps(FileDocument& document, MakerPane& pane);

// The region break command on a code line: a code record with the break bit
// at the cursor address when it lies inside the line; at the line's own
// address a break record is erased again. True when the table changed.
bool RegionBreak(FileDocument& document, MakerPane& pane);

}  // namespace kv
