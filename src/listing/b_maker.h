// BMaker: turns a range of addresses into a region of one kind.
//
// A maker lives for one command or one plug-in call. Its constructor takes the
// document's markup lock and its destructor releases it, so every Make sees
// and leaves a consistent region table. Make runs the same steps for every
// kind: check the range, find the first and the last touched line, ask the
// reference scan whether the range is free, drop what lay on it, rewrite the
// records (the cut part of the first and the last line becomes dump, the old
// region resumes after the last touched line), add the collapse, ask for the
// references of the range to be scanned again and log the result. A kind
// supplies only where its range ends (ComputeEnd) and its record
// (WriteRecord).
//
// A step that refuses throws EMaker with its reason; Make catches it, logs
// the failure line and returns false. Every refusal happens before the first
// change, so a failed Make leaves the table as it was. EMaker never leaves a
// maker.
//
// Counts are 64-bit here (the selection of a large segment may exceed 2 GiB);
// -1 means "as far as the kind allows".
#pragma once

#include <cstdint>

#include "foundation/address_text.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;
class DizaTable;
class MakerPane;

// The reason a step of Make refuses ("invalid address", "no space", ...).
class EMaker {
 public:
  explicit EMaker(const char16_t* reason) : reason_(reason) {}
  const char16_t* Reason() const { return reason_; }

 private:
  const char16_t* reason_;
};

// Reasons of the failure lines.
inline constexpr char16_t kMakerInvalidAddress[] = u"invalid address";
inline constexpr char16_t kMakerZeroSpace[] = u"zero space";
inline constexpr char16_t kMakerSegmentsMismatch[] = u"segments mismatch";
inline constexpr char16_t kMakerNoSpace[] = u"no space";
inline constexpr char16_t kMakerBusy[] = u"the address is busy by refers scan.";
inline constexpr char16_t kMakerNoUnicode[] = u"no valid unicode stringz";
// A code make in a document opened as data (it has no decoder).
inline constexpr char16_t kMakerNoDecoder[] = u"no decoder for code";

class BMaker {
 public:
  BMaker(FileDocument& document, const char16_t* name);
  virtual ~BMaker();
  BMaker(const BMaker&) = delete;
  BMaker& operator=(const BMaker&) = delete;

  // Takes the range from the listing pane (its selection, else its cursor)
  // and makes it; on success the pane's selection is cleared, the markup
  // change is announced and the listing repainted.
  virtual bool RunFromPane(MakerPane& pane);
  // Makes [start, start + count) (count -1: as far as the kind allows) into
  // a region of this kind; false, with a failure line, when it refuses.
  virtual bool Make(Address start, std::int64_t count);

  const StringW& Name() const { return name_; }
  FileDocument& Document() const { return document_; }
  Address LineStart() const { return lineStart_; }
  Address Start() const { return start_; }
  Address End() const { return end_; }
  Address CutEnd() const { return cutEnd_; }
  std::int64_t Count() const { return count_; }
  Address RegionEnd() const { return regionEnd_; }

  bool Report() const { return report_; }
  void SetReport(bool report) { report_ = report; }
  bool Collapse() const { return collapse_; }
  void SetCollapse(bool collapse) { collapse_ = collapse; }
  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool collapsed) { collapsed_ = collapsed; }

 protected:
  // Sets end from start and count.
  virtual void ComputeEnd() = 0;
  // Writes the region's record at start.
  virtual void WriteRecord() = 0;
  // After a success with report set; false suppresses the success line.
  virtual bool ReportDone();

  // The text of an address in the document's width.
  AddressText TextOf(Address address) const;
  // Logs the failure line of reason for the range of the current Make.
  void LogFailure(const char16_t* reason) const;

  StringW name_;
  FileDocument& document_;
  Address lineStart_ = kNoAddress;
  Address start_ = kNoAddress;
  Address end_ = kNoAddress;
  Address cutEnd_ = kNoAddress;
  std::int64_t count_ = 0;
  bool report_ = true;
  bool collapse_ = false;
  bool collapsed_ = false;
  DizaTable* table_ = nullptr;
  Address regionEnd_ = kNoAddress;

 private:
  // Steps 2 to 17 of Make; throws EMaker before any change.
  void MakeSteps();
};

}  // namespace kv
