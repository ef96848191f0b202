// ReferScan: the references of a document (the refs-from and refs-to lists,
// the references list) and the scans that fill them.
//
// ScanAll walks the file part of every segment with a ReferThread on the
// scan's own worker thread (StartScan); ScanRange walks one range at once on
// the calling thread; RescanRange, after a markup change, does that for a
// range of up to one unit and queues a larger one for the rescan thread
// (refer_rescan.h); DropRange removes the pairs of a range before it changes. AddReference is the one way in: each pair is
// stored once in each list, under the document's reference lock, so the
// panes read the lists between insertions.
//
// The walk of ScanAll takes the markup lock for one short unit of work at a
// time and publishes that unit as the busy range: a maker over it is refused
// ("the address is busy by refers scan."), a maker elsewhere waits at most
// for the end of one unit, and so does a page fill of the listing. A range
// made anew while ScanAll runs is dropped and scanned by its maker, so a walk
// that passes over it again only meets pairs already stored.
//
// While ScanAll runs it owns the merges of both lists: between units, with no
// markup lock held, MergeBetweenUnits takes the pending pairs under the
// reference lock, sorts and merges them with no lock held and installs the
// new lists under the reference lock again (refer_index.h), so a reader
// never waits for a sort. Readers (CountTo, FillReferences) meanwhile read
// the merged pairs only: a count lags behind the scan by at most one merge.
// A drop from another thread (a maker's DropRange) meanwhile removes the
// pending pairs of its range at once and leaves the merged ones to the scan's
// thread, which leaves them out of its next merge (a count shows them until
// then); the drop never waits for a merge and never copies the lists. Drops
// alone start a merge once 64 of them wait or the first waited 250 ms.
//
// Lock order: markup lock, then reference lock, then the list lock of the
// references list; the merge lock (one merge at a time) is taken without any
// of them. The object is owned by the document and destroyed before
// the rest of it; the destructor joins the worker (the document is closing
// by then, so the walk stops at its next item).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "document/document_services.h"
#include "foundation/thread.h"
#include "foundation/timemeter.h"
#include "scans/refer_index.h"
#include "scans/refer_pair.h"
#include "scans/refer_rescan.h"
#include "scans/refers_result.h"

namespace kv {

class FileDocument;

class ReferScan final : public BThread, public DocumentReferences {
 public:
  explicit ReferScan(FileDocument& document);
  ~ReferScan() override;

  // The factory for DocumentServices::makeReferences.
  static std::unique_ptr<DocumentReferences> Make(FileDocument& document);
  // The references of document, or null when it has none of this kind.
  static ReferScan* Of(const FileDocument& document);

  // DocumentReferences.
  void StartScan() override;
  std::int32_t RemoveRange(Address start, Address end) override;
  bool IsBusy(Address start, Address end) override;
  void RescanRange(Address start, Address end) override;
  bool IsActive() const override { return Running() || rescan_.IsActive(); }

  // The worker's body: ScanAll.
  void Run() override;

  void ScanAll();
  void ScanRange(Address start, Address end);
  std::int32_t DropRange(Address start, Address end);
  void AddReference(Address source, Address target);
  // AddReference for each pair (source, target), the lists' part a slice of
  // kPairsPerHold pairs per hold of the reference lock (a slice that reaches
  // fresh memory of a list waits for the system to clear its pages).
  void AddReferences(const std::vector<_REFER_PAIR>& pairs);
  std::int32_t ShowReferencesTo(Address lineAddress, std::int32_t lineLength);

  // Read under the document's reference lock (a read may merge pairs held
  // back, see ReferIndex; while ScanAll runs, the merged pairs only).
  const ReferList& RefsFrom() const { return Read(refsFrom_); }
  const ReferList& RefsTo() const { return Read(refsTo_); }
  // The number of pairs whose target lies in [target, target + length).
  std::int32_t CountTo(Address target, Address length) const;
  RefersResult& Result() { return result_; }
  FileDocument& Document() const { return document_; }

  // The walk of ScanAll publishes the unit it works on (start == end: none).
  void SetBusy(Address start, Address end);
  // The walk of ScanAll between two units (no markup lock held): merges the
  // pending pairs when they are worth it, or always when force.
  void MergeBetweenUnits(bool force);
  // The elapsed time of the last ScanAll.
  std::uint32_t LastScanMs() const { return lastScanMs_.load(std::memory_order_acquire); }

 private:
  std::int32_t FillReferences(Address start, std::int32_t length);
  const ReferList& Read(const ReferIndex& index) const {
    return scanMerges_.load(std::memory_order_acquire) ? index.Merged() : index.Sorted();
  }

  FileDocument& document_;
  ReferIndex refsFrom_;
  ReferIndex refsTo_;
  RefersResult result_;
  HTimemeter timer_;
  std::atomic<Address> busyStart_{0};
  std::atomic<Address> busyEnd_{0};
  std::atomic<std::uint32_t> lastScanMs_{0};
  // Set while ScanAll merges the lists on its own thread.
  std::atomic<bool> scanMerges_{false};
  std::mutex mergeLock_;
  // The ranges dropped while ScanAll runs, for its next merge, and when the
  // first of them came (reference lock). A merge for drops alone waits for
  // kDropsPerMerge of them or for kDropDelay.
  static constexpr std::size_t kDropsPerMerge = 64;
  static constexpr std::size_t kPairsPerHold = 512;
  static constexpr std::chrono::milliseconds kDropDelay{250};
  std::vector<std::pair<Address, Address>> deferredDrops_;
  std::chrono::steady_clock::time_point oldestDrop_;
  // AddReferences' ranges to prefault (the scan's thread only).
  std::vector<std::pair<void*, std::size_t>> prefault_;
  ReferIndex::PairBuffer fromBatch_;
  ReferIndex::PairBuffer toBatch_;
  // Last: destroyed first, while everything its walk uses still stands.
  ReferRescan rescan_{*this};
};

}  // namespace kv
