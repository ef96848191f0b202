// BMaker: the steps of Make, the failure and success lines.
#include "listing/b_maker.h"

#include <limits>

#include "document/file_document.h"
#include "document/messages.h"
#include "listing/diza.h"

namespace kv {

namespace {

// a + b without overflow (b >= 0), stopping at the largest address.
Address AddClamped(Address a, std::int64_t b) {
  return b > std::numeric_limits<Address>::max() - a ? std::numeric_limits<Address>::max() : a + b;
}

}  // namespace

BMaker::BMaker(FileDocument& document, const char16_t* name) : name_(name), document_(document) {
  document_.MarkupLock().Enter();
}

BMaker::~BMaker() { document_.MarkupLock().Leave(); }

bool BMaker::ReportDone() { return true; }

AddressText BMaker::TextOf(Address address) const { return document_.TextOf(address); }

void BMaker::LogFailure(const char16_t* reason) const {
  const AddressText start = TextOf(start_);
  if (count_ == -1) {
    document_.Log(u"%s(%s) %s", name_.c_str(), start.Text(), reason);
    return;
  }
  // The last requested byte; a count of 0 prints the address below start.
  const Address last = count_ > 0 ? AddClamped(start_, count_ - 1) : start_ + count_ - 1;
  const AddressText end = TextOf(last);
  document_.Log(u"%s(%s-%s) %s", name_.c_str(), start.Text(), end.Text(), reason);
}

bool BMaker::Make(Address start, std::int64_t count) {
  table_ = DizaTable::Of(document_);
  start_ = start;
  count_ = count;
  lineStart_ = kNoAddress;
  end_ = kNoAddress;
  cutEnd_ = kNoAddress;
  regionEnd_ = table_ != nullptr ? table_->RegionEnd(start) : kNoAddress;
  try {
    MakeSteps();
  } catch (const EMaker& refusal) {
    LogFailure(refusal.Reason());
    return false;
  }
  if (report_ && ReportDone()) {
    const AddressText first = TextOf(start_);
    const AddressText last = TextOf(end_ - 1);
    document_.Log(u"%s(%s-%s)", name_.c_str(), first.Text(), last.Text());
  }
  return true;
}

void BMaker::MakeSteps() {
  const KSegment* segment = document_.Segments().FindSegment(start_);
  if (segment == nullptr || table_ == nullptr) throw EMaker(kMakerInvalidAddress);
  if (count_ == 0) throw EMaker(kMakerZeroSpace);
  if (count_ != -1 && (count_ < 0 || count_ - 1 >= segment->End() - start_)) throw EMaker(kMakerSegmentsMismatch);

  lineStart_ = table_->LineStart(start_);
  if (lineStart_ == kNoAddress) lineStart_ = start_;
  ComputeEnd();
  if (end_ <= start_ || end_ > segment->End()) throw EMaker(kMakerNoSpace);

  // The last touched line and the region it belongs to, before any change.
  Address last = table_->LineStart(end_ - 1);
  if (last == kNoAddress) last = end_ - 1;
  const Diza* lastRegion = table_->RegionOf(last);
  const std::uint32_t resume = lastRegion != nullptr ? lastRegion->attributes : kDizaDumpRecord;
  cutEnd_ = last + std::max<std::int64_t>(table_->LineLength(last), 1);
  if (cutEnd_ < end_) cutEnd_ = end_;

  DocumentReferences* references = document_.References();
  if (references != nullptr && references->IsBusy(lineStart_, cutEnd_)) throw EMaker(kMakerBusy);

  // From here on nothing refuses.
  document_.ClearRange(lineStart_, cutEnd_);

  const Diza* firstRegion = table_->RegionOf(lineStart_);
  if (firstRegion != nullptr && IsDizaDump(firstRegion->attributes)) {
    table_->EraseRange(start_, cutEnd_);
  } else {
    table_->EraseRange(lineStart_, cutEnd_);
    if (lineStart_ != start_) table_->Put(lineStart_, kDizaDumpRecord);
  }
  WriteRecord();
  if (end_ != cutEnd_) table_->Put(end_, kDizaDumpRecord);
  if (table_->Find(cutEnd_) < 0 && (!IsDizaDump(resume) || end_ == cutEnd_)) table_->Put(cutEnd_, resume);

  if (collapse_) {
    CollapseTable& collapses = document_.Collapses();
    collapses.RemoveCollapseAt(start_);
    if (collapses.InsertCollapse(start_, end_) && collapsed_) collapses.Close(start_);
  }

  // The listing follows a remake once the document is shown; during a parse
  // run every plug-in make would otherwise queue a message of its own.
  if (document_.IsReady()) document_.Notify(kMsgCurrentLine, 0, 0);
  if (references != nullptr && document_.ReferencesEnabled()) references->RescanRange(lineStart_, cutEnd_);
}

}  // namespace kv
