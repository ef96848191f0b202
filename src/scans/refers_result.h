// RefersResult: the references list, the sources of the references to one
// watched target range [start, end) (both -1 when nothing is watched).
//
// FillReferences refills the list from the refs-to list; OfferReference adds
// the source of a new pair while the scan runs. A source line is the source
// address with the attributes of the region that holds it as its line word,
// and for code the instruction text. Lock order: the caller holds the
// document's markup lock (AddSource reads the region table and decodes), then
// the reference lock when it walks the refs-to list, then the list lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "scans/b_result_diza.h"
#include "scans/refer_pair.h"

namespace kv {

class FileDocument;

class RefersResult final : public BResultDiza {
 public:
  RefersResult() = default;

  // Adds the line of one reference source (markup lock held or taken).
  void AddSource(FileDocument& document, Address source);
  // Adds source when target lies in the watched range; true when it did.
  bool OfferReference(FileDocument& document, Address source, Address target);
  // Shows the sources of every pair of refsTo whose target lies in
  // [start, start + length); start -1 empties the list. Returns the count.
  std::int32_t FillReferences(FileDocument& document, Address start, std::int32_t length, const ReferList& refsTo);

  Address WatchedStart() const { return watchedStart_.load(std::memory_order_acquire); }
  Address WatchedEnd() const { return watchedEnd_.load(std::memory_order_acquire); }

 private:
  std::atomic<Address> watchedStart_{kNoAddress};
  std::atomic<Address> watchedEnd_{kNoAddress};
};

}  // namespace kv
