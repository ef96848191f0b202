// CollapseTable: the collapses of a document (address ranges the listing can
// fold into one line).
//
// Records are kept sorted by start in a chunk table; two collapses never
// share a start, and they may nest (or, when made by a parser, overlap).
// Every question about the collapses around an address looks back from that
// address over the starts; it can stop at start < address - longest, where
// longest is the largest size ever inserted (never lowered, so the bound is
// always safe), so the work stays proportional to the collapses near the
// address instead of to the table.
//
// Nothing here locks and nothing logs: the document holds its markup lock and
// its AddCollapse adds the checks and the messages.
#pragma once

#include <cstdint>

#include "document/markup_journal.h"
#include "foundation/chunk.h"
#include "foundation/types.h"

namespace kv {

struct _COLLAPSE {
  Address start;
  Address end;  // exclusive
  std::uint32_t flags;
};

inline constexpr std::uint32_t kCollapseClosed = 1;

class CollapseTable {
 public:
  static constexpr int kChunkSize = 32768;

  CollapseTable() = default;
  CollapseTable(const CollapseTable&) = delete;
  CollapseTable& operator=(const CollapseTable&) = delete;

  // Adds an open collapse [start, end); false when one starts there already
  // or the range is empty.
  bool InsertCollapse(Address start, Address end);
  bool HasCollapseAt(Address start) const { return table_.Find(start) >= 0; }
  void RemoveCollapseAt(Address start);
  // A collapse as a saved state or a replay gives it: inserted when none
  // starts at start, then given flags; false for an empty range or when the
  // one at start ends elsewhere.
  bool PutCollapse(Address start, Address end, std::uint32_t flags);
  void Clear();
  // Erases every collapse that overlaps [start, end); returns how many.
  std::int32_t RemoveCollapses(Address start, Address end);

  // New closed state of the collapse at start (false when there is none).
  bool Toggle(Address start);
  void Close(Address start);
  bool IsClosed(Address start) const;
  // Opens every collapse that contains address and does not start at it.
  void OpenAround(Address address);

  // The collapse with the highest start <= address that contains it, or null.
  const _COLLAPSE* Innermost(Address address) const;
  // Start of the nearest closed collapse that starts before address and
  // contains it, or -1.
  Address ClosedAround(Address address) const;
  // Number of collapses that start before address and contain it.
  std::int32_t Depth(Address address) const;
  // End of the collapse at start, or -1.
  Address EndOf(Address start) const;
  // Start of the nearest closed (respectively any) collapse that ends at end,
  // or -1.
  Address StartOfClosedEndingAt(Address end) const;
  Address StartOfEndingAt(Address end) const;

  std::int32_t Count() const { return table_.Count(); }
  const _COLLAPSE& At(std::int32_t i) const { return table_.At(i); }

  // The listener of this table's changes (markup_journal.h): a new collapse
  // and every change of flags is a kSet with the collapse's range and flags.
  JournalHook& Journal() { return journal_; }

 private:
  // First index whose start is at or above (LowerBound), above (UpperBound)
  // address.
  std::int32_t LowerBound(Address address) const;
  std::int32_t UpperBound(Address address) const;
  // Lowest start that can still reach address.
  Address Reach(Address address) const;
  Address StartEndingAt(Address end, bool closedOnly) const;

  TChunkSortKey<_COLLAPSE, Address> table_{kChunkSize};
  std::int64_t longest_ = 0;
  JournalHook journal_;
};

}  // namespace kv
