// FindResult: the result list of one find slot and the state of the find
// that fills it.
//
// Besides the lines (BResultDiza) a slot keeps the pattern and parameters of
// its current find, the running count (finds begun in the slot and not yet
// ended), the cancel address and the timing. The first BeginFind of an idle
// slot empties the list, clears the cancel flag and starts the timing; the
// last EndFind stops the timing; each notifies the document's windows with
// the find message (running 1 / stopped 0, lParam: this list). The window
// that receives the stop calls ReportEnd, which completes the report line.
//
// The cancel flag is the document's abort flag of the slot (FindSlot), so
// that closing the document and the abort question stop the slot's finds as
// the interface's Cancel buttons do; it is written by any thread and read by
// the find threads between units of work. The running count is mirrored into
// the same FindSlot, and so is whether the current find is a line find (the
// document drops line-find results when the markup of a range changes).
//
// Locks: the list lock guards the lines, the pattern, the parameters, the
// running count and the timing. Lock order: the markup lock, then this list
// lock, then the log lock (ReportEnd).
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/strings.h"
#include "foundation/timemeter.h"
#include "foundation/types.h"
#include "scans/b_result_diza.h"
#include "scans/line_pattern.h"

namespace kv {

class FileDocument;

class FindResult : public BResultDiza {
 public:
  // slotIndex 0 (Find1, pane 226) or 1 (Find2, pane 227).
  FindResult(FileDocument& document, int slotIndex);
  ~FindResult() override;

  // A find of this slot begins / ends (see the class comment).
  void BeginFind(const StringW& pattern, Address rangeStart, Address rangeEnd, std::uint32_t flags);
  void EndFind();

  // On the stop message: "Find%d for '%s' is " completed by "canceled at %s."
  // or "finished in %s.", shown in the status bar; closes an open abort
  // question when no find of the document runs any more.
  void ReportEnd();

  FileDocument& Document() const { return document_; }
  int SlotIndex() const { return slotIndex_; }
  std::uint32_t SlotId() const { return slotIndex_ == 0 ? 226u : 227u; }

  StringW Pattern() const;
  Address RangeStart() const;
  Address RangeEnd() const;
  std::uint32_t Flags() const;
  std::int32_t Running() const;
  // The elapsed time of the last find that ended, in milliseconds.
  std::uint32_t ElapsedMs() const;

  bool Canceled() const;
  void Cancel();
  // Where a cancelled find stopped; -1 otherwise.
  Address CancelAddress() const { return cancelAddress_.load(std::memory_order_acquire); }
  void SetCancelAddress(Address address) { cancelAddress_.store(address, std::memory_order_release); }

  // The slot's line matcher, compiled with the current find's pattern (read
  // it under Lock(); each line find matches with a copy of its own).
  const LinePattern& Matcher() const { return matcher_; }

 private:
  FileDocument& document_;
  int slotIndex_;
  StringW pattern_;
  Address rangeStart_ = kNoAddress;
  Address rangeEnd_ = kNoAddress;
  std::uint32_t flags_ = 0;
  LinePattern matcher_;
  std::int32_t running_ = 0;
  std::atomic<Address> cancelAddress_{kNoAddress};
  HTimemeter timing_;
};

}  // namespace kv
