// BFindThread: one find over a document, run on a worker thread.
//
// Run begins the find on the slot's result list, prepares the pattern, and
// visits the segments between the one that holds the range start and the one
// that holds the range end - 1: upward from the last to the first with the
// up flag, else downward. A code segment is searched only with the code
// segments flag, a data segment only with the data segments flag. The
// sub-range of a segment is the range's own end in the first and the last
// segment and the segment's bounds in between. SearchUp and SearchDown return
// false when the find was cancelled, which ends the visit. Whatever happens
// (no segment, a refused pattern, a failure inside a search), Run ends the
// find on the result list, so the slot never stays running.
//
// The derived classes search: FindLineThread the listing text,
// FindHexThread (through BFindThreadString) the bytes. A find object serves
// one find and is destroyed by its owner (FindState) after Run has returned.
#pragma once

#include <cstdint>

#include "foundation/strings.h"
#include "foundation/thread.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;
class FindResult;

class BFindThread : public BThread {
 public:
  BFindThread(FileDocument& document, FindResult& result, StringW pattern, Address rangeStart, Address rangeEnd,
              std::uint32_t flags);
  ~BFindThread() override;

  void Run() override;

  FileDocument& Document() const { return document_; }
  FindResult& Result() const { return result_; }
  const StringW& Pattern() const { return pattern_; }
  Address RangeStart() const { return rangeStart_; }
  Address RangeEnd() const { return rangeEnd_; }
  std::uint32_t Flags() const { return flags_; }

 protected:
  virtual bool Prepare() = 0;
  // Search [subStart_, subEnd_); false when cancelled.
  virtual bool SearchUp() = 0;
  virtual bool SearchDown() = 0;
  virtual void Finish() {}

  // True (and the cancel address recorded) when the slot's cancel flag is
  // set or the document is closing.
  bool StopAt(Address address);

  FileDocument& document_;
  StringW pattern_;
  Address rangeStart_;
  Address rangeEnd_;
  std::uint32_t flags_;
  FindResult& result_;
  Address subStart_ = kNoAddress;
  Address subEnd_ = kNoAddress;

 private:
  void VisitSegments();
};

}  // namespace kv
