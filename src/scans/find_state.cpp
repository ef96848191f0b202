// FindState: the Find command after the dialog, the range rule, the finds'
// lifetime and the find message.
#include "scans/find_state.h"

#include <algorithm>

#include "document/file_document.h"
#include "document/messages.h"
#include "foundation/abort_flag.h"
#include "listing/diza.h"
#include "scans/find_flags.h"
#include "scans/find_hex_thread.h"
#include "scans/find_line_thread.h"

namespace kv {

namespace {

// The defaults pick slot 1 and search code and data segments, code and data lines, comments and
// string choices, with no other bit set.
constexpr std::uint32_t kDefaultFlags = (1u << kFindSlotShift) | kFindCodeSegments | kFindDataSegments |
                                        kFindCodeLines | kFindDataLines | kFindComments | kFindStringChoices;

}  // namespace

FindState::FindState(FileDocument& document)
    : document_(document),
      history_(u"MRUFind", document.GetOptions().General.HistorySize.Value()),
      flags_(kDefaultFlags) {
  // Both lists are made here, so Result(0) and Result(1) never dereference a null pointer.
  results_[0] = std::make_unique<FindResult>(document, 0);
  results_[1] = std::make_unique<FindResult>(document, 1);
}

// Cancelling before Wait makes running finds stop at their next check, so the joins return without
// each find searching to its end.
FindState::~FindState() {
  CancelSlot(0);
  CancelSlot(1);
  Wait();
}

std::unique_ptr<DocumentFindResults> FindState::Make(FileDocument& document) {
  return std::make_unique<FindState>(document);
}

FindState* FindState::Of(const FileDocument& document) { return dynamic_cast<FindState*>(document.FindResults()); }

void FindState::CommandDefaults(const FindContext& context, StringW* pattern, std::uint32_t* flags) const {
  *pattern = pattern_;
  // The dialog opens with the last find's flags; a highlight replaces the pattern and only the
  // mode bits, so a hex find with a highlight becomes a line find with the same other flags.
  std::uint32_t f = flags_;
  if (!context.highlight.empty()) {
    *pattern = context.highlight;
    f = (f & ~kFindModeMask) | kFindModeLine;
  }
  // StringCodepage: ANSI, OEM, UTF8.
  if (document_.GetOptions().File.StringCodepage.Index() == 1) {
    f |= kFindOem;
  } else {
    f &= ~kFindOem;
  }
  if (context.hasByteSelection) {
    f |= kFindSelection;
  } else {
    f &= ~kFindSelection;
  }
  *flags = f;
}

bool FindState::FindRange(FileDocument& document, std::uint32_t flags, const FindContext& context, Address* start,
                          Address* end) {
  LockGuard markup(document.MarkupLock());
  if (document.Segments().Count() == 0) return false;
  // Both the flag and an actual byte selection are needed; either alone falls through to the whole
  // span.
  if ((flags & kFindSelection) != 0 && context.hasByteSelection) {
    const Address low = std::min(context.selectionLow, context.selectionHigh);
    const Address high = std::max(context.selectionLow, context.selectionHigh);
    // The end is one past the selection's high end, widened to the end of its line; for example,
    // high 0x1004 in a line starting at 0x1000 of length 8 gives the end 0x1008.
    Address lineEnd = high + 1;
    if (DizaTable* table = DizaTable::Of(document)) {
      const Address lineStart = table->LineStart(high);
      // A negative line start means no line holds high, and a length of 0 keeps high + 1.
      const std::int64_t length = lineStart >= 0 ? table->LineLength(lineStart) : 0;
      if (length > 0) lineEnd = std::max(lineEnd, lineStart + length);
    }
    *start = low;
    *end = lineEnd;
    return true;
  }
  *start = document.Segments().LowestStart();
  *end = document.Segments().HighestEnd();
  if ((flags & kFindAtCurrent) != 0) {
    const Address current = FindMode(flags) == kFindModeHex ? context.cursorAddress : context.cursorLineAddress;
    // Without a known cursor the whole span is kept.
    if (current != kNoAddress) {
      if ((flags & kFindUp) != 0) {
        *end = current;
      } else {
        *start = current;
      }
    }
  }
  return true;
}

bool FindState::StartFind(const StringW& pattern, std::uint32_t flags, const FindContext& context) {
  if (pattern.empty()) return false;
  // The history and the next dialog's pattern and flags are updated before the mode and range
  // checks, so a refused find is still remembered.
  history_.Add(pattern, flags);
  pattern_ = pattern;
  flags_ = flags;
  const std::uint32_t mode = FindMode(flags);
  if (mode != kFindModeLine && mode != kFindModeHex) return false;
  Address start = kNoAddress;
  Address end = kNoAddress;
  if (!FindRange(document_, flags, context, &start, &end)) return false;
  // FindSlotNumber counts from 1, and Result needs 0 or 1.
  FindResult& result = Result(FindSlotNumber(flags) - 1);
  std::unique_ptr<BFindThread> find;
  if (mode == kFindModeLine) {
    find = std::make_unique<FindLineThread>(document_, result, pattern, start, end, flags);
  } else {
    find = std::make_unique<FindHexThread>(document_, result, pattern, start, end, flags);
  }
  // Joining the finds that have ended before adding one keeps threads_ from growing with every
  // find.
  Reap();
  document_.LogShown(u"Find%d for '%s' is starting ...", FindSlotNumber(flags), pattern.c_str());
  // Start and push_back run under one lock, so a Wait or Reap on another thread sees either no new
  // thread or a listed one; when Start fails, the find object is destroyed on return.
  std::lock_guard<std::mutex> guard(threadsMutex_);
  if (!find->Start()) return false;
  threads_.push_back(std::move(find));
  return true;
}

bool FindState::RequestCancel() {
  // When the question is answered No, no slot is touched; after Yes the process abort flag is
  // cleared, and only the slots' own flags stay set.
  if (!ProcessAbortFlag().RequestAbort(u"finding")) return false;
  CancelSlot(0);
  CancelSlot(1);
  ProcessAbortFlag().ClearAbort();
  return true;
}

bool FindState::AnyRunning() const { return SlotRunning(0) || SlotRunning(1); }

bool FindState::SlotRunning(int slotIndex) const { return results_[slotIndex & 1]->Running() > 0; }

void FindState::Reap() {
  std::lock_guard<std::mutex> guard(threadsMutex_);
  // A find still running stays in the list for a later Reap or Wait; a finished one is joined and
  // erased.
  std::erase_if(threads_, [](const std::unique_ptr<BFindThread>& find) {
    if (find->Running()) return false;
    find->Join();
    return true;
  });
}

void FindState::Wait() {
  // The list is swapped out under the lock and joined outside it, so StartFind and Reap are not
  // blocked while finds end; a find started after the swap is not waited for.
  std::vector<std::unique_ptr<BFindThread>> finds;
  {
    std::lock_guard<std::mutex> guard(threadsMutex_);
    finds.swap(threads_);
  }
  for (auto& find : finds) find->Join();
}

bool FindState::OnFindMessage(const Message& message) {
  if (message.id != kMsgFind) return false;
  for (auto& result : results_) {
    // Only a pointer to one of this document's two lists is handled; a message for another
    // document's list returns false.
    if (ParamPointer<FindResult>(message.lParam) != result.get()) continue;
    // wParam 0 is the stop message; a start message is claimed but needs no action.
    if (message.wParam == 0) result->ReportEnd();
    return true;
  }
  return false;
}

std::int32_t FindState::RemoveRange(std::int32_t slot, Address start, Address end) {
  const std::int32_t removed = Result(slot).DropResults(start, end);
  DocumentWindow* window = document_.Window();
  // The repaint runs only on the interface thread; a drop from any other thread returns the count
  // without repainting.
  if (removed > 0 && window != nullptr && window->OnInterfaceThread()) window->Repaint();
  return removed;
}

}  // namespace kv
