// The stepping, references and collapse commands of the listing.
#include "session/listing_commands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "document/file_document.h"
#include "listing/diza.h"
#include "platform/lock.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"

namespace kv {
namespace {

// Returns false without calling the go-to when the lookup found no mark (kNoAddress); otherwise
// the result is whatever GoToAddress reports.
bool GoToMark(FileDocument& document, Address mark) {
  return mark != kNoAddress && document.GoToAddress(mark);
}

// Only find slots 0 and 1 are looked up; any other active slot, or a document without find state,
// yields null, and the callers then report that there is no step.
const FindResult* ActiveResults(FileDocument& document, const ListingCursor& cursor) {
  FindState* finds = FindState::Of(document);
  if (finds == nullptr || (cursor.activeFindSlot != 0 && cursor.activeFindSlot != 1)) return nullptr;
  return &finds->Result(cursor.activeFindSlot);
}

// Replaces the collapses that overlap [start, end) with one over it, keeping
// those that hold the whole range (the new collapse nests in them). The
// caller holds the markup lock.
bool ReplaceCollapses(CollapseTable& collapses, Address start, Address end) {
  std::vector<_COLLAPSE> holders;
  // The scan stops at the first collapse whose start is not below start, so only the leading run
  // of earlier-starting collapses is examined. Of those, only the ones reaching at least to end
  // are kept: with [0x10,0x80) and [0x18,0x40) and a new range [0x20,0x60), only [0x10,0x80) is a
  // holder.
  for (std::int32_t i = 0; i < collapses.Count() && collapses.At(i).start < start; ++i) {
    if (collapses.At(i).end >= end) holders.push_back(collapses.At(i));
  }
  // The holders were copied before this removal so that they can be inserted again afterwards, and
  // a holder that was closed is closed again through Close.
  collapses.RemoveCollapses(start, end);
  for (const _COLLAPSE& holder : holders) {
    collapses.InsertCollapse(holder.start, holder.end);
    if ((holder.flags & kCollapseClosed) != 0) collapses.Close(holder.start);
  }
  // The command's result is this insertion's result, so a refused insertion reports no change to
  // the caller.
  return collapses.InsertCollapse(start, end);
}

void Repaint(FileDocument& document) {
  if (DocumentWindow* window = document.Window()) window->Repaint();
}

}  // namespace

bool GoToBookmarkBefore(FileDocument& document, const ListingCursor& cursor) {
  // A cursor without an address has nothing to step from.
  if (cursor.address == kNoAddress) return false;
  return GoToMark(document, document.Bookmarks().BookmarkBefore(cursor.address));
}

bool GoToBookmarkAfter(FileDocument& document, const ListingCursor& cursor) {
  if (cursor.address == kNoAddress) return false;
  return GoToMark(document, document.Bookmarks().BookmarkAfter(cursor.address));
}

bool GoToResultBefore(FileDocument& document, const ListingCursor& cursor) {
  const FindResult* results = ActiveResults(document, cursor);
  if (results == nullptr || cursor.address == kNoAddress) return false;
  return GoToMark(document, results->ResultBefore(cursor.address).address);
}

bool GoToResultAfter(FileDocument& document, const ListingCursor& cursor) {
  const FindResult* results = ActiveResults(document, cursor);
  if (results == nullptr || cursor.address == kNoAddress) return false;
  return GoToMark(document, results->ResultAfter(cursor.address).address);
}

std::int32_t ShowLineReferences(FileDocument& document, const ListingCursor& cursor) {
  const Address line = cursor.line.address;
  // The line address is read before the emptiness check, but it is used only after the check
  // passes.
  if (cursor.line.IsEmpty()) return 0;
  // Markup before the reference lock, as ShowReferencesTo takes them.
  LockGuard markup(document.MarkupLock());
  // The length starts at 1, so without a DizaTable, or when the table gives a length below 1,
  // references into the line's first byte are still asked for.
  std::int64_t length = 1;
  if (DizaTable* table = DizaTable::Of(document)) length = std::max<std::int64_t>(table->LineLength(line), 1);
  // The log line is written before the ReferScan check, so it appears even when 0 is returned for
  // a document without references.
  document.Log(u"Target refer address %s", document.TextOf(line).Text());
  ReferScan* references = ReferScan::Of(document);
  if (references == nullptr) return 0;
  // The 64-bit length is capped to fit the int32 parameter: a length of 2^33 is passed as
  // 2147483647.
  return references->ShowReferencesTo(
      line, static_cast<std::int32_t>(std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max())));
}

CollapseChange AddRemoveCollapse(FileDocument& document, const ListingCursor& cursor, bool ctrl) {
  CollapseChange change = CollapseChange::kNone;
  Address goTo = kNoAddress;
  {
    LockGuard markup(document.MarkupLock());
    CollapseTable& collapses = document.Collapses();
    if (cursor.HasSelection()) {
      // An invalid selection returns before anything changes, so nothing is repainted.
      if (!cursor.SelectionValid()) return CollapseChange::kNone;
      const Address start = cursor.selectionStart;
      // The end is exclusive: a selection of 0x10 bytes at 0x200 gives [0x200,0x210).
      const Address end = start + cursor.selectionLength;
      if (ReplaceCollapses(collapses, start, end)) {
        change = CollapseChange::kAdded;
        if (ctrl) {
          collapses.Close(start);
          // The go-to is only recorded here and runs after the lock is released.
          goTo = start;
        }
      }
    } else if (!cursor.line.IsEmpty()) {
      const Address line = cursor.line.address;
      // Without a selection the line toggles: an existing collapse at its address is removed
      // before any adding is considered.
      if (collapses.HasCollapseAt(line)) {
        collapses.RemoveCollapseAt(line);
        change = CollapseChange::kRemoved;
      } else if (DizaTable* table = DizaTable::Of(document)) {
        const Address regionEnd = table->RegionEnd(line);
        const std::int64_t lineLength = table->LineLength(line);
        // A line at 0x100 of length 4 whose region ends at 0x140 gets the collapse [0x100,0x140);
        // if the region ends at 0x104, the line alone, nothing is added.
        if (lineLength > 0 && regionEnd > line + lineLength && ReplaceCollapses(collapses, line, regionEnd)) {
          change = CollapseChange::kAdded;
          // Unlike the selection case, closing a line's collapse does not move the listing.
          if (ctrl) collapses.Close(line);
        }
      }
    }
  }
  // The window is repainted only when the table changed.
  if (change != CollapseChange::kNone) Repaint(document);
  if (goTo != kNoAddress) document.GoToAddress(goTo);
  return change;
}

}  // namespace kv
