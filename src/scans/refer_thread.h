// ReferThread: the walk of the reference scan over one range [start, end).
//
// The walk goes item by item: an instruction in a code region, a line in a
// data region of double words in a 32-bit file with a base address; every
// other region gives nothing and is passed in one step. An item never runs
// past the next region record (the listing cuts its lines there). Each code
// item adds a pair per target in the address span; the target of a direct
// call becomes the start of a code region named "fn_<address>" (kind F).
//
// The markup lock is held for one unit of at most kUnitBytes and about
// kUnitTime at a time (a unit ends early once that time has passed: slow
// machines and code dense with targets must not hold the interface thread)
// and the position is found afresh in the region table when a unit starts, since
// the markup before the position may have changed in between. When the walk
// runs for ScanAll it publishes each unit as the scan's busy range. Every
// walk decodes with its own clone of the document's decoder.
#pragma once

#include <chrono>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/address_text.h"
#include "foundation/thread.h"
#include "foundation/types.h"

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
  static constexpr std::int32_t kNamesPerRepaint = 1000;

  ReferThread(ReferScan& references, Address start, Address end, bool publishBusy);
  ~ReferThread() override;

  void Run() override;

  // Names this walk added.
  std::int32_t NamesAdded() const { return namesAdded_; }

 private:
  // One unit from position under the markup lock; returns the new position.
  Address WalkUnit(Address position, Address unitEnd, std::chrono::steady_clock::time_point deadline);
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
  std::int32_t namesAdded_ = 0;
};

}  // namespace kv
