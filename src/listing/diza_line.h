// BDizaLine, BDizaBodyLine and the line factory: one body line of the
// listing, made on demand for one line of one region.
//
// The factory turns a region record into the line object of its kind (code,
// data, dump, byte lines, 8-bit or UTF-16 string); any other record gives a
// plain BDizaLine, which has no text and no line division. A line object is
// made with the region's first address and the address of the next record
// (the region's end); the caller then moves it to a line start with
// SetAddress before asking for its length, bytes or text.
//
// Invariants:
//  - LineSpan is the kind's length cut at the region's end and at the end
//    of the segment that holds the address, so a line never runs past the next
//    record and its bytes are always the document's bytes. Outside every
//    segment, or at or past the region's end, the span is 0. LineLength is
//    the number of those bytes the line shows: the span itself for every kind
//    but the dump line over a long virtual tail, which spans the whole tail
//    and shows its first bytes.
//  - The bytes are read on first need in one read of the line length into a
//    buffer 16 bytes longer (cleared), so a decode of the line never reads
//    past it; they stay until the address changes. The buffer itself is kept
//    for the next address (a walk moves one line object over many lines).
//  - Nothing here locks: line objects are made and used under the document's
//    markup lock and are never shared between threads; they read the
//    segments without entering the lock again.
//
// Text colours are indexes into the body zone's palette; TextColors writes
// one per character of Text() (code and data lines mark theirs, every other
// kind leaves 0). Cell geometry (CellRect, AddressAt) is plain arithmetic
// over the character cells of the body zone, so the interface layer only has
// to supply the zone's origin and cell size.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class FileDocument;
class BDizaBodyLine;
class ShowAsRowList;
struct Diza;
struct DIZA_POS;

// Colour indexes of the body text (the body zone's palette).
inline constexpr std::uint8_t kBodyColorText = 0;      // "CodeTxt"
inline constexpr std::uint8_t kBodyColorMnemonic = 3;  // "MnemonicTxt"
inline constexpr std::uint8_t kBodyColorRegister = 4;  // "RegisterTxt"
inline constexpr std::uint8_t kBodyColorNumber = 5;    // "NumberTxt"
inline constexpr std::uint8_t kBodyColorMemory = 6;    // "MemoryTxt"
inline constexpr std::uint8_t kBodyColorName = 7;      // "NameTxt"

// The character cells of the body zone: the left edge and top of the first
// cell and the size of one cell, in device units.
struct CellGeometry {
  int left = 0;
  int top = 0;
  int cellWidth = 1;
  int cellHeight = 1;
};

// A box in device units: [left, right) x [top, bottom).
struct CellBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The key of the data display pane that applies a row.
inline constexpr char16_t kShowAsEnter = 13;

class BDizaLine {
 public:
  BDizaLine(FileDocument* document, Address address, std::uint32_t attributes)
      : document_(document), address_(address), attributes_(attributes) {}
  virtual ~BDizaLine() = default;
  BDizaLine(const BDizaLine&) = delete;
  BDizaLine& operator=(const BDizaLine&) = delete;

  FileDocument* Document() const { return document_; }
  Address GetAddress() const { return address_; }
  std::uint32_t Attributes() const { return attributes_; }

  // This line as a body line, or null for a plain line.
  virtual BDizaBodyLine* Body() { return nullptr; }

 protected:
  FileDocument* document_;
  Address address_;
  std::uint32_t attributes_;
};

class BDizaBodyLine : public BDizaLine {
 public:
  // Bytes kept behind the line's bytes (cleared) for the decoder's reads.
  static constexpr int kByteSlack = 16;

  // regionEnd: the address of the next record, or kNoAddress when none.
  BDizaBodyLine(FileDocument* document, Address regionStart, std::uint32_t attributes, Address regionEnd);
  ~BDizaBodyLine() override;

  BDizaBodyLine* Body() override { return this; }

  Address RegionStart() const { return regionStart_; }
  Address RegionEnd() const { return regionEnd_; }

  // Moves the line to address (a line start); forgets length, bytes and text.
  void SetAddress(Address address);

  // Fills Text() with the body text of the line at its address.
  virtual void MakeText() = 0;
  // The start of the line of this region that holds address; -1 when the
  // kind has no line division.
  virtual Address LineStartOf(Address address);
  // The addresses the line covers, cut at the region's end and the segment's end.
  std::int64_t LineSpan();
  // The bytes the line shows: its span, or the first bytes of a long one.
  std::int32_t LineLength();
  // The line's bytes: LineLength() bytes and kByteSlack cleared bytes.
  const std::uint8_t* Bytes();

  const StringW& Text() const { return text_; }
  // One colour index per character of Text() into out (Text().size() bytes).
  virtual void TextColors(std::uint8_t* out) const;

  // The horizontal extent of byte byteIndex's characters in the body zone
  // (the box spans one cell row); false when the kind draws no byte cells or
  // the byte is not on the line.
  virtual bool CellRect(const CellGeometry& zone, int byteIndex, CellBox* out);
  // The address of the byte under the point (x, y) of the body zone, or -1.
  virtual Address AddressAt(const CellGeometry& zone, int x, int y);

  // Fills the rows of the data display pane; returns the index of the line's
  // current form. Only data lines make rows.
  virtual int ShowAsRows(ShowAsRowList& rows);
  // A key on row rowIndex of the pane; true asks the pane to apply the row.
  virtual bool ShowAsClick(ShowAsRowList& rows, const DIZA_POS& position, int rowIndex, char16_t character);

 protected:
  // The kind's length of the line at the line's address, before any cut.
  virtual std::int64_t UncutLength() = 0;
  // How many of span bytes the line at its address shows.
  virtual std::int64_t ShownLength(std::int64_t span);
  // The line start of address for lines of a fixed length from the region
  // start (data, dump and byte lines).
  Address FixedLineStartOf(Address address, std::int64_t lineLength) const;

  Address regionStart_;
  Address regionEnd_;
  StringW text_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t bytesCapacity_ = 0;
  bool bytesRead_ = false;
  std::int32_t length_ = -1;
  std::int64_t span_ = 0;
  // The end of the segment that holds the address, once LineLength found it
  // (-1 outside every segment).
  Address segmentEnd_ = kNoAddress;
};

// The line object of a region record (owned by the caller). regionEnd is the
// address of the record after region, or kNoAddress when there is none.
std::unique_ptr<BDizaLine> MakeDizaLine(FileDocument* document, const Diza& region, Address regionEnd = kNoAddress);
// The same, as a body line; null for records that have no body line.
std::unique_ptr<BDizaBodyLine> MakeDizaBodyLine(FileDocument* document, const Diza& region,
                                                Address regionEnd = kNoAddress);

}  // namespace kv
