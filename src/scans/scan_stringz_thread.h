// ScanStringzThread: the string scan of a document and its found-strings list.
//
// After a parse run the scan looks for zero-terminated text in the file part
// of every segment, up to three passes per segment in this order: 8-bit,
// UTF-16 at even addresses, UTF-16 at odd addresses (file flag bits 22, 21,
// 20). A pass is one backward sweep over the data (ScanBytes / ScanUnits):
// a string is a run of at least kMinLength text characters followed directly
// by a zero (counted in its length) or ending at the last character of the
// data (no terminator). Hits of one pass are gathered per segment and entered
// (AddHits) in ascending address order; the list keeps at most one string per
// address, the first one entered.
//
// The scan reads the file bytes without the markup lock (they never change
// while the document lives) and takes the document's strings lock for each
// batch of kHitsPerLock insertions, never for a whole pass, so the strings
// pane reads the list between them. It
// stops at the next AddHits once the document is closing; the finish line is
// logged all the same. The object is owned by the document, which destroys it
// before the rest of itself: the destructor joins the thread.
#pragma once

#include <cstdint>
#include <memory>

#include "document/document_services.h"
#include "foundation/chunk.h"
#include "foundation/thread.h"
#include "foundation/timemeter.h"
#include "foundation/types.h"
#include "listing/b_maker_stringz.h"  // the types of found strings

namespace kv {

class FileDocument;

// One found string. lengthType: bits 0-27 length in characters (terminator
// included when there is one), bits 28-31 the type.
struct STRINGZ_DATA {
  Address address;
  std::uint32_t lengthType;
  std::uint32_t reserved;

  std::int32_t Length() const { return static_cast<std::int32_t>(lengthType & 0x0FFFFFFF); }
  std::int32_t Type() const { return static_cast<std::int32_t>(lengthType >> 28); }
};
static_assert(sizeof(STRINGZ_DATA) == 16);

// One hit of a pass, relative to the scanned data (offset in bytes).
struct SCAN_STRINGZ {
  std::int64_t offset;
  std::int32_t length;
  std::int32_t reserved;
};
static_assert(sizeof(SCAN_STRINGZ) == 16);

using FoundStrings = TChunkSortKey<STRINGZ_DATA, Address>;

class ScanStringzThread final : public BThread, public DocumentStringScan {
 public:
  static constexpr std::int32_t kMinLength = 8;
  static constexpr int kHitChunk = 16384;
  static constexpr int kListChunk = 16384;
  // Hits entered under one hold of the strings lock.
  static constexpr std::int32_t kHitsPerLock = 256;

  explicit ScanStringzThread(FileDocument& document);
  ~ScanStringzThread() override;

  // The factory for DocumentServices::makeStringScan.
  static std::unique_ptr<DocumentStringScan> Make(FileDocument& document);
  // The scan of document, or null when it has none of this kind.
  static ScanStringzThread* Of(const FileDocument& document);

  // DocumentStringScan.
  void StartScan() override;
  void AddString(Address address, std::int32_t length, std::int32_t type) override;
  void AttachJournal(MarkupJournal* journal) override { journal_.Attach(journal); }
  // Empties the found-strings list (a saved state replaces it).
  void ClearStrings();
  // Removes the found string at address (the strings pane's Shift+Delete);
  // false when none stands there. Reported to the journal as a removal.
  bool RemoveString(Address address);
  bool IsActive() const override { return Running(); }

  void Run() override;

  // The 8-bit pass over n bytes; returns the hit count. Hits are in
  // descending offset order.
  std::int32_t ScanBytes(const std::uint8_t* data, std::int64_t n);
  // The UTF-16 pass over n bytes (n / 2 units, little-endian, any alignment).
  std::int32_t ScanUnits(const std::uint8_t* data, std::int64_t n);
  // Enters the hits of the last pass at segment address + offset with type;
  // false when the document is closing (the scan then stops).
  bool AddHits(Address segmentAddress, std::int32_t type);

  const TChunk<SCAN_STRINGZ>& Hits() const { return hits_; }
  // The found-strings list; read it under the document's strings lock.
  const FoundStrings& Strings() const { return strings_; }
  // The number of found strings and string i (false when out of range),
  // each under the strings lock.
  std::int32_t Count() const;
  bool StringAt(std::int32_t i, STRINGZ_DATA* out) const;

 private:
  FileDocument& document_;
  HTimemeter timer_;
  std::uint16_t codepage_ = 0xFFFF;
  TChunk<SCAN_STRINGZ> hits_{kHitChunk};
  std::int32_t hitCount_ = 0;
  FoundStrings strings_{kListChunk};
  JournalHook journal_;
};

}  // namespace kv
