// DizaTable: records, the end-mark rule and the records of a new segment.
#include "listing/diza.h"

#include "document/file_document.h"
#include "document/segment_list.h"

namespace kv {

DizaTable::DizaTable(FileDocument& document) : document_(document) {}

DizaTable::~DizaTable() = default;

std::unique_ptr<DocumentRegions> DizaTable::Make(FileDocument& document) {
  return std::make_unique<DizaTable>(document);
}

std::uint32_t DizaTable::CodeRecord(bool regionBreak) const {
  std::int32_t codeSize = 32;
  if (const ParseRecord* record = document_.Record(); record != nullptr && record->CodeSize() != 0) {
    codeSize = record->CodeSize();
  } else if (const BDecodeEngine* decoder = document_.Decoder()) {
    codeSize = decoder->mode();
  }
  return DizaCodeRecord(codeSize, regionBreak);
}

DizaTable* DizaTable::Of(const FileDocument& document) {
  return dynamic_cast<DizaTable*>(document.Regions());
}

void DizaTable::OnSegmentAdded(const KSegment& segment) {
  if (segment.Size() <= 0) return;
  // A long virtual tail holds no byte of the file: it is a dump (one line,
  // diza_bodyline_dump.h) also in a code segment, where it would otherwise be
  // decoded as millions of instructions made of the zeros the parser supplies.
  const bool tail = segment.HasLongVirtualTail();
  const bool codeStart = segment.IsCode() && !(tail && segment.FileSize() == 0);
  const std::uint32_t start = codeStart ? CodeRecord() : kDizaDumpRecord;
  // Segments may be added in any order: the new start replaces the end mark
  // of a segment that ends there, and the new end mark never replaces the
  // start record of a segment that begins there.
  ++version_;
  const std::int32_t at = table_.Find(segment.Start());
  if (at >= 0) table_.At(at).attributes = start;
  else table_.Add(Diza{segment.Start(), start});
  if (table_.Find(segment.End()) < 0) table_.Add(Diza{segment.End(), kDizaEndMark});
  if (tail && codeStart) table_.Add(Diza{segment.FileEnd(), kDizaDumpRecord});
}

std::int32_t DizaTable::IndexOfRegion(Address address) const {
  std::int32_t i = table_.Find(address);
  if (i >= 0) return i;
  return ~i - 1;
}

const Diza* DizaTable::RegionOf(Address address) const {
  const std::int32_t i = IndexOfRegion(address);
  return i >= 0 ? &table_.At(i) : nullptr;
}

Address DizaTable::NextRecord(Address address) const {
  std::int32_t i = table_.Find(address);
  i = i >= 0 ? i + 1 : ~i;
  return i < table_.Count() ? table_.At(i).address : kNoAddress;
}

Address DizaTable::RegionEnd(Address start) const {
  const std::int32_t i = table_.Find(start);
  if (i >= 0 && IsDizaEnd(table_.At(i).attributes)) return start;
  return NextRecord(start);
}

void DizaTable::Put(Address address, std::uint32_t attributes) {
  // End marks stand only where the table's own segment records put them, and
  // no region starts outside the segments: a write in a gap or at a
  // segment's end (a reference scan's call target, say) is dropped, so the
  // last end mark is as safe as every other one.
  if (IsDizaEnd(attributes) || document_.Segments().FindSegment(address) == nullptr) return;
  ++version_;
  const std::int32_t i = table_.Find(address);
  if (i < 0) {
    table_.Add(Diza{address, attributes});
    journal_.Report({MarkupKind::kRegion, MarkupOp::kSet, address, kNoAddress, attributes});
    return;
  }
  Diza& record = table_.At(i);
  if (IsDizaEnd(record.attributes) || record.attributes == attributes) return;
  record.attributes = attributes;
  journal_.Report({MarkupKind::kRegion, MarkupOp::kSet, address, kNoAddress, attributes});
}

std::int32_t DizaTable::EraseRange(Address from, Address to) {
  if (to <= from) return 0;
  ++version_;
  std::int32_t i = table_.Find(from);
  if (i < 0) i = ~i;
  std::int32_t erased = 0;
  // End marks split the range into runs; each run goes in one step.
  while (i < table_.Count() && table_.At(i).address < to) {
    std::int32_t j = i;
    while (j < table_.Count() && table_.At(j).address < to && !IsDizaEnd(table_.At(j).attributes)) ++j;
    if (j > i) {
      erased += table_.Erase(i, j - i);
    } else {
      ++i;
    }
  }
  if (erased > 0) journal_.Report({MarkupKind::kRegion, MarkupOp::kRemoveRange, from, to});
  return erased;
}

bool DizaTable::EraseAt(Address address) {
  const std::int32_t i = table_.Find(address);
  if (i < 0 || IsDizaEnd(table_.At(i).attributes)) return false;
  ++version_;
  if (table_.Erase(i, 1) != 1) return false;
  journal_.Report({MarkupKind::kRegion, MarkupOp::kRemove, address});
  return true;
}

}  // namespace kv
