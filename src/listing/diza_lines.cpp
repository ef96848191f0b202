// DizaTable: line starts and lengths through the line kinds, every line cut
// at the next record.
//
// The line kind of the region that holds an address divides the region into
// lines. Two guards keep every walk moving whatever a record says: a line
// inside a region is at least one byte long, and an address that the kind's
// line does not reach (a string region longer than its string) starts a line
// of its own.
#include <algorithm>

#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line.h"

namespace kv {

namespace {

// The line of region i, or null for an end mark (or a kind without lines).
std::unique_ptr<BDizaBodyLine> LineOfRegion(const DizaTable& table, std::int32_t i) {
  const Diza region = table.At(i);
  if (IsDizaEnd(region.attributes)) return nullptr;
  const Address next = i + 1 < table.Count() ? table.At(i + 1).address : kNoAddress;
  return MakeDizaBodyLine(&table.Document(), region, next);
}

std::int64_t CutLength(BDizaBodyLine& line, Address lineStart) {
  line.SetAddress(lineStart);
  const std::int64_t length = line.LineSpan();
  if (length > 0) return length;
  // Only past the segment's end is a line empty.
  return line.Document()->Segments().FindSegment(lineStart) != nullptr ? 1 : 0;
}

}  // namespace

DizaLineCache::DizaLineCache() = default;
DizaLineCache::~DizaLineCache() = default;
DizaLineCache::DizaLineCache(DizaLineCache&&) noexcept = default;
DizaLineCache& DizaLineCache::operator=(DizaLineCache&&) noexcept = default;

BDizaBodyLine* DizaTable::RegionLine(Address address, DizaLineCache* cache) {
  if (CachedRegionHolds(*cache, address)) return cache->line.get();
  cache->line.reset();
  const std::int32_t i = IndexOfRegion(address);
  if (i < 0) return nullptr;
  cache->line = LineOfRegion(*this, i);
  cache->version = version_;
  if (cache->line != nullptr) {
    cache->start = cache->line->RegionStart();
    cache->end = cache->line->RegionEnd();
  }
  return cache->line.get();
}

Address DizaTable::LineStart(Address address) {
  DizaLineCache once;
  return LineStart(address, &once);
}

std::int64_t DizaTable::LineLength(Address lineStart) {
  DizaLineCache once;
  return LineLength(lineStart, &once);
}

Address DizaTable::LineStart(Address address, DizaLineCache* cache) {
  BDizaBodyLine* line = RegionLine(address, cache);
  if (line == nullptr) return kNoAddress;
  const Address start = line->LineStartOf(address);
  if (start == address) return start;
  if (start < line->RegionStart() || start > address) return address;
  // Code lines come from the instruction boundaries, which always hold the
  // address; the other kinds are checked against their length.
  if (DizaKind(line->Attributes()) == kDizaCode) return start;
  return address - start < CutLength(*line, start) ? start : address;
}

std::int64_t DizaTable::LineLength(Address lineStart, DizaLineCache* cache) {
  BDizaBodyLine* line = RegionLine(lineStart, cache);
  return line != nullptr ? CutLength(*line, lineStart) : 0;
}

BDizaBodyLine* DizaTable::BodyLineAt(Address address, DizaLineCache* cache) {
  BDizaBodyLine* line = RegionLine(address, cache);
  if (line != nullptr) line->SetAddress(address);
  return line;
}

bool DizaTable::IsLineStart(Address address) {
  // A record's address always starts a line, an end mark's too: a collapse
  // may end where its segment ends.
  if (table_.Find(address) >= 0) return true;
  return LineStart(address) == address;
}

std::int64_t DizaTable::ClosedSize(Address start) {
  const CollapseTable& collapses = document_.Collapses();
  if (collapses.IsClosed(start)) {
    const Address end = collapses.EndOf(start);
    if (end > start) return end - start;
  }
  return LineLength(start);
}

}  // namespace kv
