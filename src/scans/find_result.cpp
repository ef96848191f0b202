// FindResult: begin and end of a slot's finds, and the report line.
#include "scans/find_result.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "foundation/abort_flag.h"
#include "scans/find_flags.h"

namespace kv {

// Masking with 1 maps any index onto slot 0 or 1 (2 becomes 0, 3 becomes 1), and that index picks
// the document's FindSlot behind every flag read or written here.
FindResult::FindResult(FileDocument& document, int slotIndex) : document_(document), slotIndex_(slotIndex & 1) {}

FindResult::~FindResult() = default;

void FindResult::BeginFind(const StringW& pattern, Address rangeStart, Address rangeEnd, std::uint32_t flags) {
  bool first = false;
  {
    LockGuard guard(Lock());
    // The post-increment tests the old count: the first BeginFind of an idle slot sees 0, while a
    // second one that starts while the first still runs sees 1 and leaves the pattern, timing and
    // lines of the running find untouched.
    first = running_++ == 0;
    document_.Find(slotIndex_).running.store(running_, std::memory_order_release);
    if (first) {
      // Only a first find clears the slot's abort flag, so a cancel set while finds of the slot
      // still run stays set for a find that joins them.
      document_.Find(slotIndex_).abort.store(false, std::memory_order_release);
      cancelAddress_.store(kNoAddress, std::memory_order_release);
      pattern_ = pattern;
      rangeStart_ = rangeStart;
      rangeEnd_ = rangeEnd;
      flags_ = flags;
      // Only a line find compiles the matcher; a hex find leaves the matcher of an earlier find in
      // place.
      if (FindMode(flags) == kFindModeLine) matcher_.Compile(pattern, (flags & kFindMatchCase) != 0);
      document_.Find(slotIndex_).lineFind.store(FindMode(flags) == kFindModeLine, std::memory_order_release);
      timing_ = HTimemeter();
      timing_.Start();
      ClearResults();
    }
  }
  // The pane empties itself on this message; sent outside the list lock so
  // that a receiver on the interface thread may read the list at once.
  if (first) document_.Notify(kMsgFind, 1, PointerParam(this));
}

void FindResult::EndFind() {
  bool last = false;
  {
    LockGuard guard(Lock());
    // An EndFind without a matching BeginFind returns without a message, so the count never drops
    // below 0.
    if (running_ <= 0) return;
    last = --running_ == 0;
    document_.Find(slotIndex_).running.store(running_, std::memory_order_release);
    if (last) timing_.Stop();
  }
  // Like the start message, this is sent after the lock is released, because the receiving window
  // calls ReportEnd, which takes the lock again.
  if (last) document_.Notify(kMsgFind, 0, PointerParam(this));
}

void FindResult::ReportEnd() {
  {
    LockGuard guard(Lock());
    // The list lock comes before the log lock, as the lock order requires, and both texts are
    // written under the log lock.
    LockGuard log(document_.GetLog().Lock());
    document_.Log(u"Find%d for '%s' is ", FindSlotNumber(flags_), pattern_.c_str());
    document_.BeginLine();
    // CancelAddress stays kNoAddress unless a find thread recorded where it stopped.
    if (Canceled()) {
      document_.LogShown(u"canceled at %s.", document_.TextOf(CancelAddress()).Text());
    } else {
      document_.LogShown(u"finished in %s.", timing_.Text());
    }
  }
  // Both slots of the document are read from the document's FindSlots, so the abort question
  // closes only when neither this list nor the other slot has a find running.
  if (document_.Find(0).running.load(std::memory_order_acquire) == 0 &&
      document_.Find(1).running.load(std::memory_order_acquire) == 0) {
    ProcessAbortFlag().CloseAbortQuestion();
  }
}

StringW FindResult::Pattern() const {
  LockGuard guard(Lock());
  return pattern_;
}

Address FindResult::RangeStart() const {
  LockGuard guard(Lock());
  return rangeStart_;
}

Address FindResult::RangeEnd() const {
  LockGuard guard(Lock());
  return rangeEnd_;
}

std::uint32_t FindResult::Flags() const {
  LockGuard guard(Lock());
  return flags_;
}

std::int32_t FindResult::Running() const {
  LockGuard guard(Lock());
  return running_;
}

std::uint32_t FindResult::ElapsedMs() const {
  LockGuard guard(Lock());
  return timing_.ElapsedMs();
}

// The flag lives in the document's FindSlot, not under the list lock, so find threads can poll it
// cheaply and closing the document can set it.
bool FindResult::Canceled() const { return document_.Find(slotIndex_).abort.load(std::memory_order_acquire); }

void FindResult::Cancel() { document_.Find(slotIndex_).abort.store(true, std::memory_order_release); }

}  // namespace kv
