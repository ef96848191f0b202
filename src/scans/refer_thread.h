// ReferThread: the walk of the reference scan over one range [start, end).
//
// The walk goes item by item: an instruction in a code region, a line in a
// data region of double words in a 32-bit file with a base address; every
// other region gives nothing and is passed in one step. An item never runs
// past the next region record (the listing cuts its lines there). Each code
// item adds a pair per target in the address span; the target of a direct
// call becomes the start of a code region named "fn_<address>" (kind F).
//
// A unit is at most kUnitBytes and about kUnitTime of decoding (a unit ends
// early once that time has passed: slow machines and code dense with targets
// must not hold the interface thread), and the position is found afresh in
// the region table when a unit starts, since the markup before the position
// may have changed in between. Every walk decodes with its own clone of the
// document's decoder.
//
// When the walk runs for ScanAll it publishes each unit as the scan's busy
// range (no maker changes the markup there) and decodes it with no lock held:
// under the markup lock it copies the region records of the unit, lets the
// lock go, reads the unit's bytes (they never change) and decodes them into a
// list of targets, then takes the lock again to store them. A scan that held
// the lock while it decoded would hold it nearly all the time it runs, and
// whenever the system took the processor from it the interface thread would
// wait out the whole time slice. The decoding stops after a direct call whose
// target lies ahead in the region being decoded (the target may become a
// region start there, which cuts the region) and before a double-word data
// region (its lines come from the region table). The store checks that the
// records over the decoded bytes are still those it copied (another walk may
// have put a call target there) and otherwise decodes them again; it stops
// after about kStoreTime, so a run of call targets that each move the region
// table never holds the lock long either. Other walks (ScanRange, the
// rescans) hold the markup lock for each unit as a whole.
#pragma once

#include <chrono>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/address_text.h"
#include "foundation/thread.h"
#include "foundation/types.h"
#include "scans/refer_pair.h"

namespace kv {

class BDecodeEngine;
class DizaTable;
class FileDocument;
class GlobalName;
class ReferScan;

class ReferThread final : public BThread {
 public:
  static constexpr std::int64_t kUnitBytes = 16384;
  static constexpr std::chrono::microseconds kUnitTime{1500};
  static constexpr std::chrono::microseconds kStoreTime{1000};
  // Units in a row whose records changed under the decoding, after which
  // one is walked with the lock held.
  static constexpr int kStaleLimit = 2;
  static constexpr std::int32_t kNamesPerRepaint = 1000;

  ReferThread(ReferScan& references, Address start, Address end, bool publishBusy);
  ~ReferThread() override;

  void Run() override;

  // Names this walk added.
  std::int32_t NamesAdded() const { return namesAdded_; }

 private:
  // A region record as the unit saw it.
  struct Region {
    Address address;
    std::uint32_t attributes;
    friend bool operator==(const Region&, const Region&) = default;
  };
  // A target met by the decoding apart from the lock, for the store.
  struct Found {
    Address source;
    Address target;
    Address itemEnd;      // where the walk goes on after the source's instruction
    Address regionLimit;  // the end of the region it was decoded in
    std::uint32_t flags;
  };

  // One unit from position under the markup lock; returns the new position.
  Address WalkUnit(Address position, Address unitEnd, std::chrono::steady_clock::time_point deadline);
  // One unit of ScanAll, decoded with no lock held; returns the new position.
  Address WalkUnitApart(Address position, Address unitEnd);
  // The records from the region of position (or the first after it) to the
  // first one at or past until, under the markup lock.
  void CopyRegions(Address position, Address until, std::vector<Region>* out) const;
  // Decodes from position to at most unitEnd over regions_ into found_;
  // returns where it stopped. *dataRegion: it stopped before a region whose
  // lines must come from the region table.
  Address DecodeApart(Address position, Address unitEnd, bool* dataRegion);
  // A code record starts at address in regions_ (a call there puts nothing).
  bool StartsCode(Address address) const;
  // Stores found_ under the markup lock, from the first entry, for about
  // kStoreTime at most, the pairs into pairs_ (for AddReferences after the
  // lock); returns where the walk goes on: decoded when all was stored (or
  // less when the last instruction's call target cut its region), else the
  // end of the last instruction stored.
  Address StoreFound(Address decoded);
  void CodeItem(Address address, Address& regionLimit);
  void DataItem(Address address, std::int64_t length);
  void CallTarget(Address target, Address position, Address& regionLimit);

  FileDocument& document_;
  ReferScan& references_;
  GlobalName& names_;
  AddressText addressText_;
  bool baseIsZero_ = false;
  std::int32_t codeSize_ = 0;
  Address start_;
  Address end_;
  Address progress_[2] = {kNoAddress, kNoAddress};
  bool publishBusy_;
  DizaTable* table_ = nullptr;
  std::unique_ptr<BDecodeEngine> decoder_;
  std::vector<std::uint8_t> buffer_;
  std::vector<Region> regions_;
  std::vector<Region> check_;
  std::vector<Found> found_;
  std::vector<_REFER_PAIR> pairs_;
  std::vector<std::uint8_t> unitBytes_;
  std::int32_t namesAdded_ = 0;
  int staleUnits_ = 0;
};

}  // namespace kv
