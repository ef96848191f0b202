// The references list: its lines come from the refs-to list and the scan.
#include "scans/refers_result.h"

#include <climits>

#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_bodyline_code.h"

namespace kv {

// The line word stays 0 and the text stays empty unless a region holds source; a code region adds
// its attributes and the instruction decoded at source, any other region its attributes only.
void RefersResult::AddSource(FileDocument& document, Address source) {
  LockGuard markup(document.MarkupLock());
  DIZA_POS position{source, 0};
  std::u16string text;
  if (DizaTable* table = DizaTable::Of(document)) {
    const std::int32_t i = table->IndexOfRegion(source);
    if (i >= 0) {
      const Diza& region = table->At(i);
      position.line = region.attributes;
      if (DizaKind(region.attributes) == kDizaCode) {
        // The next region's address bounds the decode; after the last region the decoder gets 16
        // bytes past source.
        const Address regionEnd = i + 1 < table->Count() ? table->At(i + 1).address : source + 16;
        DizaBodylineCode line(&document, region.address, region.attributes, regionEnd);
        line.SetAddress(source);
        line.MakeText();
        text.assign(line.Text().data(), line.Text().size());
      }
    }
  }
  AddResult(position, text, -1, -1);
}

bool RefersResult::OfferReference(FileDocument& document, Address source, Address target) {
  const Address start = WatchedStart();
  if (start == kNoAddress || target < start || target >= WatchedEnd()) return false;
  AddSource(document, source);
  return true;
}

std::int32_t RefersResult::FillReferences(FileDocument& document, Address start, std::int32_t length,
                                          const ReferList& refsTo) {
  LockGuard markup(document.MarkupLock());
  LockGuard reference(document.ReferenceLock());
  ClearResults();
  watchedStart_.store(start, std::memory_order_release);
  // The range is stored even for -1, so OfferReference, which reads it atomically, stops adding
  // once nothing is watched.
  watchedEnd_.store(start == kNoAddress ? kNoAddress : start + length, std::memory_order_release);
  if (start == kNoAddress) return 0;
  const Address end = start + length;
  // Pairs sort by target, then source: {start, LLONG_MIN} precedes every pair at start, and a miss
  // returns the insertion point's complement, so ~i is the first pair at or above start.
  std::int32_t i = refsTo.Find({start, LLONG_MIN});
  if (i < 0) i = ~i;
  for (; i < refsTo.Count() && refsTo.At(i).first < end; ++i) AddSource(document, refsTo.At(i).second);
  return Count();
}

}  // namespace kv
