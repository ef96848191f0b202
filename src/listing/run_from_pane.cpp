// The listing commands: RunFromPane of the makers, the byte-line end, the
// joining of two dumps and the region break.
#include "listing/run_from_pane.h"

#include <limits>

#include "document/file_document.h"
#include "listing/b_maker.h"
#include "listing/b_maker_data.h"
#include "listing/diza.h"
#include "listing/maker_byteline.h"
#include "listing/maker_dump.h"

namespace kv {

// With a selection, Make gets its length as the count. Without one it gets the cursor address and
// a count of -1. The selection is cleared, the change announced and the pane repainted only when
// Make succeeds.
bool BMaker::RunFromPane(MakerPane& pane) {
  Address start = kNoAddress;
  std::int64_t length = 0;
  std::int64_t count = -1;
  if (pane.Selection(&start, &length)) {
    count = length;
  } else {
    start = pane.CursorAddress();
  }
  if (!Make(start, count)) return false;
  pane.ClearSelection();
  pane.MarkupChanged();
  pane.Repaint();
  return true;
}

// Only a fixed selection opens the dialog; an extending selection or none goes straight to the
// plain maker. Cancel or a refused OK stops the whole command before anything is made. The
// collapse fields change only when the result asks for a collapse; otherwise they keep their
// earlier values.
bool BMakerData::RunFromPane(MakerPane& pane) {
  Address start = kNoAddress;
  std::int64_t length = 0;
  if (pane.SelectionFixed() && pane.Selection(&start, &length)) {
    ArrayDialogValues values = OpenArrayDialog(static_cast<std::int32_t>(elementSize_), length);
    ArrayDialogChecks& checks = ArrayDialogMemory();
    if (!pane.ShowArrayDialog(values, checks)) return false;
    ArrayDialogResult result;
    if (!AcceptArrayDialog(values, checks, format_, &result)) return false;
    format_ = result.formatWord;
    if (result.collapse) {
      collapse_ = true;
      collapsed_ = result.collapsed;
    }
  }
  return BMaker::RunFromPane(pane);
}

// Joining is tried first; only when JoinDumps declines does the dump maker run.
bool MakerDump::RunFromPane(MakerPane& pane) {
  if (JoinDumps(document_, pane)) return true;
  return BMaker::RunFromPane(pane);
}

// Example: x lies in a code region and records stand at 0x120 and 0x140 after it. next is 0x120,
// and unless 0x120 is an end mark the result is 0x140. If 0x120 is the last record, the result is
// 0x120.
Address BytelineEnd(const DizaTable& table, Address x) {
  const Diza* holder = table.RegionOf(x);
  if (holder == nullptr || IsDizaEnd(holder->attributes)) return x;
  const Address next = table.NextRecord(x);
  if (next == kNoAddress) return x;
  if (IsDizaDump(holder->attributes)) return next;
  const Diza* following = table.RegionOf(next);
  if (IsDizaEnd(following->attributes)) return next;
  const Address after = table.NextRecord(next);
  return after != kNoAddress ? after : next;
}

// The cap keeps the length within the 32-bit bytesPerLine_. The made range then runs from start to
// BytelineEnd of the selection's end.
bool MakerByteline::RunFromPane(MakerPane& pane) {
  Address start = kNoAddress;
  std::int64_t length = 0;
  // Byte lines take their length from the selection; there is nothing to
  // make without one.
  if (!pane.Selection(&start, &length) || length <= 0) return false;
  if (length > std::numeric_limits<std::uint32_t>::max()) length = std::numeric_limits<std::uint32_t>::max();
  bytesPerLine_ = static_cast<std::uint32_t>(length);
  const DizaTable* table = DizaTable::Of(document_);
  const Address end = table != nullptr ? BytelineEnd(*table, start + length) : start + length;
  if (!Make(start, end - start)) return false;
  pane.ClearSelection();
  pane.MarkupChanged();
  pane.Repaint();
  return true;
}

// The markup lock is taken before the selection is read. Any selection declines, so Dump over a
// selection goes to the maker. i <= 0 also declines, because a previous record is needed.
bool JoinDumps(FileDocument& document, MakerPane& pane) {
  LockGuard markup(document.MarkupLock());
  DizaTable* table = DizaTable::Of(document);
  Address start = kNoAddress;
  std::int64_t length = 0;
  if (table == nullptr || pane.Selection(&start, &length)) return false;
  const DIZA_POS line = pane.CursorLine();
  if (!IsDizaDump(line.line)) return false;
  const std::int32_t i = table->Find(line.address);
  if (i <= 0) return false;
  const Diza record = table->At(i);
  const Diza previous = table->At(i - 1);
  if (!IsDizaDump(record.attributes) || !IsDizaDump(previous.attributes)) return false;
  if (!document.Segments().SameSegment(previous.address, record.address)) return false;

  // With a following record, collapses inside the joined part are removed. A collapse ending at
  // the record is rebuilt to end at next, and its closed state is read before removal and applied
  // again. Without a following record the collapses stay untouched.
  const Address next = table->NextRecord(record.address);
  CollapseTable& collapses = document.Collapses();
  if (next != kNoAddress) {
    collapses.RemoveCollapses(record.address, next);
    const Address before = collapses.StartOfEndingAt(record.address);
    if (before != kNoAddress) {
      const bool closed = collapses.IsClosed(before);
      collapses.RemoveCollapseAt(before);
      collapses.InsertCollapse(before, next);
      if (closed) collapses.Close(before);
    }
  }
  table->EraseAt(record.address);
  pane.Repaint();
  return true;
}

// Only code lines qualify. A click inside the line puts a code record with the break bit at the
// click address, provided the address lies in a segment. A click on the line's own address erases
// a record there only when it is a code record carrying the break bit. The markup change is
// announced in every case.
bool RegionBreak(FileDocument& document, MakerPane& pane) {
  LockGuard markup(document.MarkupLock());
  DizaTable* table = DizaTable::Of(document);
  const DIZA_POS line = pane.CursorLine();
  if (table == nullptr || DizaKind(line.line) != kDizaCode) return false;
  const Address cursor = pane.CursorAddress();
  bool changed = false;
  if (cursor != line.address) {
    if (document.Segments().FindSegment(cursor) != nullptr) {
      table->Put(cursor, table->CodeRecord(true));
      changed = true;
    }
  } else {
    const std::int32_t i = table->Find(line.address);
    if (i >= 0 && DizaKind(table->At(i).attributes) == kDizaCode &&
        (table->At(i).attributes & kDizaRegionBreak) != 0) {
      changed = table->EraseAt(line.address);
    }
  }
  pane.MarkupChanged();
  return changed;
}

}  // namespace kv
