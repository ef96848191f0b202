// Diza and DizaTable: the region table of a document.
//
// The listing is divided into regions: runs of addresses shown as code, data
// elements, a dump, byte lines or a string. A Diza record marks where a
// region starts and what kind it is; the region runs up to the next record.
// The table keeps one record per address, sorted by address. End marks (kind
// 0) stand at the end of every segment: from there to the next record there
// is no region. A record is never erased or replaced by a maker when it is an
// end mark, so a segment's end can never be lost by a change of markup.
//
// Every region is divided into lines by its kind (line kinds, diza_line.h);
// LineStart and LineLength ask the line kind and cut every line at the next
// record.
//
// Nothing here locks: every caller holds the document's markup lock (the
// document takes it around OnSegmentAdded and IsLineStart; makers and walks
// hold it for their life).
#pragma once

#include <cstdint>
#include <memory>

#include "document/document_services.h"
#include "foundation/chunk.h"
#include "foundation/types.h"

namespace kv {

class BDizaBodyLine;
class FileDocument;
class KSegment;

// --- the record --------------------------------------------------------------

struct Diza {
  Address address;
  std::uint32_t attributes;  // kind in bits 28-31, kind fields below
};

// Kinds (bits 28-31). Only end, string, dump, code and data stand in the
// region table; listing positions use 1, 2 and 15 for their comment, name and
// on-line comment lines.
inline constexpr std::uint32_t kDizaEnd = 0;
inline constexpr std::uint32_t kDizaComment = 1;
inline constexpr std::uint32_t kDizaName = 2;
inline constexpr std::uint32_t kDizaString = 10;
inline constexpr std::uint32_t kDizaDump = 11;  // dump, or byte lines when bits 0-15 are not 0
inline constexpr std::uint32_t kDizaCode = 12;
inline constexpr std::uint32_t kDizaData = 13;
inline constexpr std::uint32_t kDizaOnline = 15;

inline constexpr int kDizaKindShift = 28;
inline constexpr std::uint32_t kDizaKindMask = 0xF0000000u;

// String fields.
inline constexpr std::uint32_t kDizaStringLength = 0xFFFFu;  // characters
inline constexpr int kDizaCodepageShift = 20;                  // 8-bit: 1 ANSI, 2 OEM, 3 UTF-8
inline constexpr std::uint32_t kDizaCodepageMask = 0x00F00000u;
inline constexpr std::uint32_t kDizaUnicode = 1u << 24;        // bits 24-27 = 1: UTF-16
inline constexpr std::uint32_t kDizaStringTypeMask = 0x0F000000u;

// Dump and byte-line fields.
inline constexpr std::uint32_t kDizaBytesPerLine = 0xFFFFu;  // 0: dump

// Code fields.
inline constexpr int kDizaCodeSizeShift = 24;  // code size in bits >> 5
inline constexpr std::uint32_t kDizaCodeSizeMask = 0x0F000000u;
inline constexpr std::uint32_t kDizaRegionBreak = 1u << 23;

// Data fields.
inline constexpr std::uint32_t kDizaPerLine = 0xFFu;
inline constexpr std::uint32_t kDizaDecimal = 1u << 19;
inline constexpr std::uint32_t kDizaSigned = 1u << 20;
inline constexpr std::uint32_t kDizaOwnFormat = 1u << 21;  // bits 19 and 20 are meaningful
inline constexpr std::uint32_t kDizaBigEndian = 1u << 23;
inline constexpr int kDizaElementShift = 24;  // 0 byte, 1 word, 2 dword, 3 qword
inline constexpr std::uint32_t kDizaElementMask = 0x07000000u;

constexpr std::uint32_t DizaKind(std::uint32_t attributes) { return attributes >> kDizaKindShift; }
constexpr std::uint32_t DizaOfKind(std::uint32_t kind) { return kind << kDizaKindShift; }
constexpr bool IsDizaEnd(std::uint32_t attributes) { return DizaKind(attributes) == kDizaEnd; }
// A plain dump (kind 11 with no bytes per line).
constexpr bool IsDizaDump(std::uint32_t attributes) {
  return DizaKind(attributes) == kDizaDump && (attributes & kDizaBytesPerLine) == 0;
}

inline constexpr std::uint32_t kDizaEndMark = 0;
inline constexpr std::uint32_t kDizaDumpRecord = DizaOfKind(kDizaDump);

// The code-size field of a code size in bits (16, 32, 64 -> 0, 1, 2).
constexpr std::uint32_t DizaCodeRecord(std::int32_t codeSizeBits, bool regionBreak = false) {
  return DizaOfKind(kDizaCode) | (static_cast<std::uint32_t>(codeSizeBits >> 5) << kDizaCodeSizeShift & kDizaCodeSizeMask) |
         (regionBreak ? kDizaRegionBreak : 0);
}
constexpr std::uint32_t DizaBytelineRecord(std::uint32_t bytesPerLine) {
  return DizaOfKind(kDizaDump) | (bytesPerLine & kDizaBytesPerLine);
}
// elementShift: 0 byte, 1 word, 2 dword, 3 qword.
constexpr std::uint32_t DizaDataRecord(std::uint32_t elementShift, std::uint32_t perLine, bool bigEndian) {
  return DizaOfKind(kDizaData) | (elementShift << kDizaElementShift & kDizaElementMask) | (perLine & kDizaPerLine) |
         (bigEndian ? kDizaBigEndian : 0);
}
// codepage: 1 ANSI, 2 OEM, 3 UTF-8.
constexpr std::uint32_t DizaAsciizRecord(std::uint32_t length, std::uint32_t codepage) {
  return DizaOfKind(kDizaString) | (codepage << kDizaCodepageShift & kDizaCodepageMask) | (length & kDizaStringLength);
}
constexpr std::uint32_t DizaUnicodeRecord(std::uint32_t length) {
  return DizaOfKind(kDizaString) | kDizaUnicode | (length & kDizaStringLength);
}

static_assert(DizaCodeRecord(16) == 0xC0000000u && DizaCodeRecord(32) == 0xC1000000u &&
              DizaCodeRecord(64) == 0xC2000000u);
static_assert(DizaDataRecord(3, 255, true) == 0xD38000FFu);

// --- the table ---------------------------------------------------------------

struct DizaLineCache;

class DizaTable final : public DocumentRegions {
 public:
  static constexpr int kChunkSize = 4096;

  explicit DizaTable(FileDocument& document);
  ~DizaTable() override;
  DizaTable(const DizaTable&) = delete;
  DizaTable& operator=(const DizaTable&) = delete;

  // The factory for DocumentServices::makeRegions.
  static std::unique_ptr<DocumentRegions> Make(FileDocument& document);
  // The document's region table, or null when the document has none.
  static DizaTable* Of(const FileDocument& document);

  FileDocument& Document() const { return document_; }
  // A code record with the document's code size (the parse record's, else
  // its decoder's).
  std::uint32_t CodeRecord(bool regionBreak = false) const;

  // DocumentRegions: a code record (with the document's code size) or a dump
  // record at the segment's start, an end mark at its end; a code segment's
  // long virtual tail starts with a dump record (all of it a dump when the
  // segment has no file bytes).
  void OnSegmentAdded(const KSegment& segment) override;
  // True when a listing line starts at address (false outside every region).
  bool IsLineStart(Address address) override;

  // --- records ---------------------------------------------------------------
  std::int32_t Count() const { return table_.Count(); }
  const Diza& At(std::int32_t i) const { return table_.At(i); }
  // Index of the record at address, or ~insertion point.
  std::int32_t Find(Address address) const { return table_.Find(address); }
  // Index of the record of the region that holds address (the last record at
  // or below it), or -1.
  std::int32_t IndexOfRegion(Address address) const;
  // The record of the region that holds address, or null.
  const Diza* RegionOf(Address address) const;
  // Address of the first record above address, or -1.
  Address NextRecord(Address address) const;
  // The end of the region that holds start: the first record above start;
  // start itself when an end mark stands at start; -1 when none follows.
  Address RegionEnd(Address start) const;

  // Writes a record: inserted in order when the address has none; otherwise
  // its attributes are replaced. End marks are kept (the write is dropped),
  // and so is a write at an address in no segment or of an end mark.
  void Put(Address address, std::uint32_t attributes);
  // Erases every record in [from, to) except end marks; returns how many.
  std::int32_t EraseRange(Address from, Address to);
  // Erases the record at address unless it is an end mark; true when erased.
  bool EraseAt(Address address);
  void Clear() {
    table_.Reset();
    ++version_;
    journal_.Report({MarkupKind::kRegion, MarkupOp::kClear});
  }
  void AttachJournal(MarkupJournal* journal) override { journal_.Attach(journal); }
  // Counts every change of the records, so a line object kept for a region
  // is known to be stale.
  std::uint64_t Version() const { return version_; }

  // --- lines -------------------------------------------------------------------
  // The first address of the line that holds address, or -1 when address
  // lies in no region (outside the records or after an end mark).
  Address LineStart(Address address);
  // The length of the line that starts at lineStart, cut at the next record
  // (0 when lineStart lies in no region).
  std::int64_t LineLength(Address lineStart);
  // The size a collapse at start takes in the listing: its whole range when
  // it is closed, otherwise the length of the line at start.
  std::int64_t ClosedSize(Address start);

  // The same with a line object the caller keeps between calls (a walk asks
  // for many lines of one region): it is made again only when the address
  // lies outside its region or the records changed since it was made.
  Address LineStart(Address address, DizaLineCache* cache);
  std::int64_t LineLength(Address lineStart, DizaLineCache* cache);
  // The body line of the region that holds address, moved to address, or
  // null (no region, an end mark, a kind without lines). The line belongs to
  // cache and stays valid until the next call with it.
  BDizaBodyLine* BodyLineAt(Address address, DizaLineCache* cache);
  // True when cache holds the line object of the region that holds address
  // (a region with lines: no end mark).
  bool CachedRegionHolds(const DizaLineCache& cache, Address address) const;

 private:
  // The line object of the region that holds address, from cache or made
  // into it; null when the region has no body line.
  BDizaBodyLine* RegionLine(Address address, DizaLineCache* cache);

  FileDocument& document_;
  TChunkSortKey<Diza, Address> table_{kChunkSize};
  std::uint64_t version_ = 0;
  // Hears the makers' changes; a segment's own records come with the
  // segment and are not reported.
  JournalHook journal_;
};

// A line object kept across DizaTable line calls, with the table version it
// was made at. Used under the markup lock only, by one thread.
struct DizaLineCache {
  DizaLineCache();
  ~DizaLineCache();
  DizaLineCache(DizaLineCache&&) noexcept;
  DizaLineCache& operator=(DizaLineCache&&) noexcept;

  std::unique_ptr<BDizaBodyLine> line;
  std::uint64_t version = 0;
  // The region of line: [start, end), end -1 for the last region.
  Address start = kNoAddress;
  Address end = kNoAddress;
};

// Inline: a walk asks several times per line.
inline bool DizaTable::CachedRegionHolds(const DizaLineCache& cache, Address address) const {
  return cache.line != nullptr && cache.version == version_ && address >= cache.start &&
         (cache.end == kNoAddress || address < cache.end);
}

}  // namespace kv
