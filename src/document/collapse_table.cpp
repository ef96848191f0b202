/*
 * Holds a document's collapses sorted by start, edits their closed flag, and reports every change
 * to the journal hook. Each question about the collapses around an address walks indexes downward
 * from a bound on the start. The walk stops once starts fall below Reach, the lowest start from
 * which a collapse of the longest inserted size could still reach the address. LowerBound and
 * UpperBound turn Find's complement encoding into index bounds, and longest_ only grows on insert
 * and returns to 0 on Clear.
 */
#include "document/collapse_table.h"

#include <limits>

namespace kv {

namespace {

bool Contains(const _COLLAPSE& c, Address a) { return a >= c.start && a < c.end; }

}  // namespace

bool CollapseTable::InsertCollapse(Address start, Address end) {
  if (end <= start || HasCollapseAt(start)) return false;
  table_.Add(_COLLAPSE{start, end, 0});
  // Computed unsigned so that a very wide range cannot overflow, then clamped to the largest
  // int64.
  const std::uint64_t size = static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start);
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Removals never lower this, which only widens the look-back. Example: after a collapse 0x200
  // long, adding one 0x80 long keeps longest_ at 0x200.
  if (size > static_cast<std::uint64_t>(longest_)) longest_ = static_cast<std::int64_t>(size > largest ? largest : size);
  journal_.Report({MarkupKind::kCollapse, MarkupOp::kSet, start, end, 0});
  return true;
}

void CollapseTable::RemoveCollapseAt(Address start) {
  const int i = table_.Find(start);
  if (i < 0) return;
  table_.Erase(i, 1);
  journal_.Report({MarkupKind::kCollapse, MarkupOp::kRemove, start});
}

bool CollapseTable::PutCollapse(Address start, Address end, std::uint32_t flags) {
  int i = table_.Find(start);
  if (i < 0) {
    if (!InsertCollapse(start, end)) return false;
    // The index is found again after the insert so that the new record's flags can be set.
    i = table_.Find(start);
  } else if (table_.At(i).end != end) {
    return false;
  }
  _COLLAPSE& c = table_.At(i);
  // Reports only a real change. A new collapse was already reported with flags 0, so giving it
  // flags 0 adds no second report.
  if (c.flags != flags) {
    c.flags = flags;
    journal_.Report({MarkupKind::kCollapse, MarkupOp::kSet, c.start, c.end, c.flags});
  }
  return true;
}

void CollapseTable::Clear() {
  table_.Reset();
  longest_ = 0;
  journal_.Report({MarkupKind::kCollapse, MarkupOp::kClear});
}

std::int32_t CollapseTable::RemoveCollapses(Address start, Address end) {
  if (end <= start) return 0;
  std::int32_t removed = 0;
  // Collapses starting inside the range overlap it; so do those starting
  // below it that reach its start.
  for (std::int32_t i = LowerBound(end) - 1; i >= 0; --i) {
    const _COLLAPSE& c = table_.At(i);
    if (c.start < start) {
      // Below Reach no collapse can reach start, and all earlier starts are lower still.
      if (c.start < Reach(start)) break;
      // This one ends before the range, but an earlier and longer one may still overlap, so the
      // walk goes on.
      if (c.end <= start) continue;
    }
    table_.Erase(i, 1);
    ++removed;
  }
  if (removed > 0) journal_.Report({MarkupKind::kCollapse, MarkupOp::kRemoveRange, start, end});
  return removed;
}

bool CollapseTable::Toggle(Address start) {
  const int i = table_.Find(start);
  if (i < 0) return false;
  _COLLAPSE& c = table_.At(i);
  c.flags ^= kCollapseClosed;
  journal_.Report({MarkupKind::kCollapse, MarkupOp::kSet, c.start, c.end, c.flags});
  return (c.flags & kCollapseClosed) != 0;
}

void CollapseTable::Close(Address start) {
  const int i = table_.Find(start);
  if (i < 0) return;
  _COLLAPSE& c = table_.At(i);
  // Already closed: nothing changes and nothing is reported.
  if ((c.flags & kCollapseClosed) != 0) return;
  c.flags |= kCollapseClosed;
  journal_.Report({MarkupKind::kCollapse, MarkupOp::kSet, c.start, c.end, c.flags});
}

// The questions of a walk (every line asks them) answer an empty table
// without a search: most documents have no collapses.

bool CollapseTable::IsClosed(Address start) const {
  if (table_.Count() == 0) return false;
  const int i = table_.Find(start);
  return i >= 0 && (table_.At(i).flags & kCollapseClosed) != 0;
}

void CollapseTable::OpenAround(Address address) {
  const Address reach = Reach(address);
  // LowerBound leaves out a collapse that starts exactly at address.
  for (std::int32_t i = LowerBound(address) - 1; i >= 0; --i) {
    _COLLAPSE& c = table_.At(i);
    if (c.start < reach) break;
    if (address < c.end && (c.flags & kCollapseClosed) != 0) {
      c.flags &= ~kCollapseClosed;
      journal_.Report({MarkupKind::kCollapse, MarkupOp::kSet, c.start, c.end, c.flags});
    }
  }
}

const _COLLAPSE* CollapseTable::Innermost(Address address) const {
  if (table_.Count() == 0) return nullptr;
  const Address reach = Reach(address);
  // UpperBound takes in a collapse starting at address. Walking down, the first one that contains
  // address has the highest such start. Example: with [0x10,0x50) and [0x20,0x30), address 0x20
  // gives [0x20,0x30).
  for (std::int32_t i = UpperBound(address) - 1; i >= 0; --i) {
    const _COLLAPSE& c = table_.At(i);
    if (c.start < reach) break;
    if (Contains(c, address)) return &c;
  }
  return nullptr;
}

Address CollapseTable::ClosedAround(Address address) const {
  if (table_.Count() == 0) return kNoAddress;
  const Address reach = Reach(address);
  for (std::int32_t i = LowerBound(address) - 1; i >= 0; --i) {
    const _COLLAPSE& c = table_.At(i);
    if (c.start < reach) break;
    // The walk runs downward, so the first closed match is the nearest start.
    if (address < c.end && (c.flags & kCollapseClosed) != 0) return c.start;
  }
  return kNoAddress;
}

std::int32_t CollapseTable::Depth(Address address) const {
  const Address reach = Reach(address);
  std::int32_t depth = 0;
  for (std::int32_t i = LowerBound(address) - 1; i >= 0; --i) {
    const _COLLAPSE& c = table_.At(i);
    if (c.start < reach) break;
    // Example: with [0x10,0x50) and [0x20,0x30), address 0x25 has depth 2, and address 0x30 has
    // depth 1 because ends are exclusive.
    if (address < c.end) ++depth;
  }
  return depth;
}

Address CollapseTable::EndOf(Address start) const {
  const int i = table_.Find(start);
  return i >= 0 ? table_.At(i).end : kNoAddress;
}

Address CollapseTable::StartOfClosedEndingAt(Address end) const { return StartEndingAt(end, true); }

Address CollapseTable::StartOfEndingAt(Address end) const { return StartEndingAt(end, false); }

Address CollapseTable::StartEndingAt(Address end, bool closedOnly) const {
  if (table_.Count() == 0) return kNoAddress;
  const Address reach = Reach(end);
  for (std::int32_t i = LowerBound(end) - 1; i >= 0; --i) {
    const _COLLAPSE& c = table_.At(i);
    if (c.start < reach) break;
    // Only an exact end matches; with closedOnly, open collapses are passed over.
    if (c.end == end && (!closedOnly || (c.flags & kCollapseClosed) != 0)) return c.start;
  }
  return kNoAddress;
}

std::int32_t CollapseTable::LowerBound(Address address) const {
  const int found = table_.Find(address);
  return found >= 0 ? found : ~found;
}

std::int32_t CollapseTable::UpperBound(Address address) const {
  // Guards address + 1 against overflow; every start is at or below the maximum.
  if (address == std::numeric_limits<Address>::max()) return table_.Count();
  const int found = table_.Find(address + 1);
  return found >= 0 ? found : ~found;
}

Address CollapseTable::Reach(Address address) const {
  const Address lowest = std::numeric_limits<Address>::min();
  // Example: longest_ 0x100 and address 0x1050 give 0xF50. A start below 0xF50 ends before 0x1050,
  // so it can neither contain that address nor end at it. The first branch avoids going below the
  // type's minimum.
  return address < lowest + longest_ ? lowest : address - longest_;
}

}  // namespace kv
