// ScanRowMarks: reference counts under one reference lock, markers under
// one lock per result list.
#include "scans/scan_row_marks.h"

#include <algorithm>

#include "document/file_document.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"

namespace kv {

namespace {

// The first line of list whose address is at or above address.
int FirstAtOrAbove(const BResultDiza& list, Address address) {
  int low = 0;
  int high = list.Count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (list.At(mid).position.address < address) low = mid + 1;
    else high = mid;
  }
  return low;
}

// How far before a row a hex result may start and still reach into it: hex
// patterns are far shorter.
constexpr Address kLongestHexReach = 4096;

void MarkSlot(const BResultDiza& list, std::span<PageRow> rows, int slot) {
  LockGuard guard(list.Lock());
  if (list.Count() == 0) return;
  for (PageRow& row : rows) {
    if (row.IsEmpty()) continue;
    RowFindMark& mark = row.finds[slot];
    const int line = list.FindLine(row.position);
    if (line >= 0 && list.At(line).matchStart >= 0) {
      mark.textStart = list.At(line).matchStart;
      mark.textLength = list.At(line).matchLength;
    }
    if (!row.IsBody() || row.bytes.empty()) continue;
    // Hex results are lines of group 0 at the first matched byte.
    const Address start = row.position.address;
    const Address end = start + static_cast<Address>(row.bytes.size());
    for (int i = FirstAtOrAbove(list, std::max<Address>(start - kLongestHexReach, 0));
         i < list.Count() && list.At(i).position.address < end; ++i) {
      const _RESULT_DIZA& result = list.At(i);
      if (result.position.line != 0 || result.matchStart >= 0 || result.matchLength <= 0) continue;
      const Address from = std::max(result.position.address, start);
      const Address to = std::min(result.position.address + result.matchLength, end);
      if (from >= to) continue;
      mark.byteStart = static_cast<std::int32_t>(from - start);
      mark.byteCount = static_cast<std::int32_t>(to - from);
      break;
    }
  }
}

}  // namespace

void ScanRowMarks::Mark(FileDocument& document, std::span<PageRow> rows) {
  if (ReferScan* references = ReferScan::Of(document)) {
    LockGuard reference(document.ReferenceLock());
    for (PageRow& row : rows) {
      if (row.IsBody()) row.references = references->CountTo(row.position.address, static_cast<Address>(row.bytes.size()));
    }
  }
  if (FindState* finds = FindState::Of(document)) {
    for (int slot = 0; slot < 2; ++slot) MarkSlot(finds->Result(slot), rows, slot);
  }
}

}  // namespace kv
