/*
 * Turns window metrics into the dump pane's bytes per row and rows, and moves the page's first
 * offset to follow the listing or the shift keys. DumpAddressAt maps a file offset to a virtual
 * address, together with how far that mapping holds. DumpMarksOfListing turns the listing's cursor
 * line and selection into file offsets for marking. Only DumpMarksOfListing takes the markup lock
 * itself; DumpAddressAt expects the caller to hold it.
 */
#include "session/dump_layout.h"

#include <algorithm>
#include <limits>

#include "document/file_document.h"
#include "document/segment_list.h"
#include "listing/diza.h"
#include "listing/run_from_pane.h"
#include "platform/lock.h"

namespace kv {

DumpGeometry ComputeDumpGeometry(const DumpMetrics& metrics, DumpColumns columns) {
  // The width left for the byte columns, after the strip, scroll bar, address column and a fixed
  // 12.
  int room = metrics.clientWidth - metrics.stripWidth - metrics.scrollWidth - metrics.addressWidth - 12;
  // A character width below 1 is raised to 1 so the cell width can never be zero.
  const int c = std::max(metrics.charWidth, 1);
  int cell = c;
  switch (columns) {
    case DumpColumns::kHexAndText:
      room -= 9;  // the gap between the two columns
      // With charWidth 8 a cell is 26 here, 18 for hex only and 8 for text only; room 540 holds 20
      // cells here.
      cell = 3 * c + 2;
      break;
    case DumpColumns::kHexOnly:
      cell = 2 * c + 2;
      break;
    case DumpColumns::kTextOnly:
      break;
  }
  DumpGeometry geometry;
  // At least one byte per row, even when the window is too narrow for a cell.
  geometry.bytesPerRow = std::max(room / cell, 1);
  geometry.rows = std::max((metrics.clientHeight + 2) / std::max(metrics.lineHeight, 1), 0);
  return geometry;
}

std::int64_t DumpFollowTop(std::int64_t top, const DumpGeometry& geometry, std::int64_t offset) {
  if (offset >= top && offset < top + geometry.PageBytes()) return top;
  // Puts the offset a third of the page down. 30 rows of 16 bytes give a lead of 160, so offset
  // 1000 gets top 840.
  const std::int64_t lead = static_cast<std::int64_t>(geometry.rows / 3) * geometry.bytesPerRow;
  return std::max<std::int64_t>(offset - lead, 0);
}

std::int64_t DumpShiftTop(std::int64_t top, std::int64_t delta, std::int64_t fileSize, std::int64_t pageBytes) {
  // A file shorter than a page pins the top at 0.
  const std::int64_t last = std::max<std::int64_t>(0, fileSize - pageBytes);
  return std::clamp<std::int64_t>(top + delta, 0, last);
}

DumpAddressRun DumpAddressAt(const SegmentList& segments, std::int64_t offset) {
  // Segments earlier in address order take the bytes they map, so a run
  // ends where one of them starts mapping, or where the mapping one ends.
  std::int64_t limit = std::numeric_limits<std::int64_t>::max();
  for (std::int32_t i = 0; i < segments.Count(); ++i) {
    const KSegment& segment = *segments.SegmentAt(i);
    // Segments with no file bytes map no offsets and are skipped.
    if (segment.FileSize() <= 0) continue;
    const std::int64_t first = segment.Offset();
    const std::int64_t end = first + segment.FileSize();
    if (offset >= first && offset < end) {
      return {segment.Start() + (offset - first), std::min(limit, end) - offset};
    }
    // The nearest start of a later segment that maps bytes ends an unmapped run. A segment at
    // offsets 0x400 to 0x600 gives offset 0x300 a run of 0x100.
    if (first > offset) limit = std::min(limit, first);
  }
  // With no segment starting after offset, the unmapped run's length is the int64 maximum.
  return {kNoAddress, limit == std::numeric_limits<std::int64_t>::max() ? limit : limit - offset};
}

DumpListingMarks DumpMarksOfListing(FileDocument& document, const MakerPane& listing) {
  DumpListingMarks marks;
  LockGuard markup(document.MarkupLock());
  const Address cursor = listing.CursorAddress();
  const Address line = listing.CursorLine().address;
  // The cursor is marked only when its address has at least one file byte.
  if (cursor != kNoAddress && document.FileBytesFrom(cursor) > 0) {
    marks.cursorOffset = document.AddressToOffset(cursor);
    std::int64_t length = 1;
    // A cursor on the row's own address marks the whole line (at least 1 byte); a clicked byte
    // inside the row marks that byte alone.
    if (cursor == line) {
      DizaTable* table = DizaTable::Of(document);
      if (table != nullptr) length = std::max<std::int64_t>(table->LineLength(line), 1);
    }
    // The mark is clipped to the file bytes left from the cursor.
    marks.cursorLength = std::min(length, document.FileBytesFrom(cursor));
  }
  Address start = kNoAddress;
  std::int64_t length = 0;
  // The selection is marked only when non-empty and its start has file bytes, clipped the same
  // way.
  if (listing.Selection(&start, &length) && length > 0 && document.FileBytesFrom(start) > 0) {
    marks.selectionOffset = document.AddressToOffset(start);
    marks.selectionLength = std::min(length, document.FileBytesFrom(start));
  }
  return marks;
}

std::u16string DumpHoverText(std::u16string_view offsetText, std::u16string_view addressText) {
  std::u16string text(u"FileOffset: ");
  text += offsetText;
  text += u"\r\nAddress: ";
  text += addressText.empty() ? std::u16string_view(u"n/a") : addressText;
  return text;
}

}  // namespace kv
