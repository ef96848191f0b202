// Dump lines: their characters and their byte cells.
#include "listing/diza_bodyline_dump.h"

#include <algorithm>
#include <cstdint>

#include "document/file_document.h"
#include "document/global_name.h"
#include "foundation/number_text.h"
#include "platform/codepage.h"

namespace kv {

namespace {

// The index of the first name whose address is above address (Count() when
// none): names inside a tail line start lines of their own.
std::int32_t FirstNameAbove(const BName& names, Address address) {
  // This is an upper-bound binary search over names ordered by address. With names at 10, 20 and
  // 30, address 20 gives 2, the index of the name at 30.
  std::int32_t low = 0;
  std::int32_t high = names.Count();
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (names.ByAddressAt(middle).address <= address) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

DizaBodylineDump::DizaBodylineDump(FileDocument* document, Address regionStart, std::uint32_t attributes,
                                   Address regionEnd)
    : BDizaBodyLine(document, regionStart, attributes, regionEnd) {}

// Without a document a line is 16 bytes.
std::int64_t DizaBodylineDump::DumpLineBytes() const {
  // The option's range is 4..256; a line is never empty whatever it holds.
  return document_ != nullptr ? std::max<std::int64_t>(document_->GetOptions().File.DumpLineBytes.Value(), 1) : 16;
}

// The result is cached in tailKnown_ and tailStart_. The tail runs from the later of the region
// start and the segment's file end, to the earlier of the region end and the segment end. It
// becomes a line only when it spans at least kLongVirtualTail addresses; otherwise tailStart_
// stays kNoAddress.
Address DizaBodylineDump::TailStart() {
  if (tailKnown_) return tailStart_;
  tailKnown_ = true;
  const KSegment* segment = document_ != nullptr ? document_->Segments().FindSegment(regionStart_) : nullptr;
  if (segment == nullptr) return tailStart_;
  const Address start = std::max(regionStart_, segment->FileEnd());
  const Address end = regionEnd_ != kNoAddress ? std::min(regionEnd_, segment->End()) : segment->End();
  if (end - start >= kLongVirtualTail) tailStart_ = start;
  return tailStart_;
}

// There are three cases: no tail gives plain dump lines, a line inside the tail runs to the next
// name, and a line before the tail stops where the tail starts. With 16-byte lines and the tail at
// 0x1008, the line at 0x1000 holds 8 bytes.
std::int64_t DizaBodylineDump::UncutLength() {
  const Address tail = TailStart();
  if (tail == kNoAddress) return DumpLineBytes();
  // A tail line runs to the next named address, else to the region's end
  // (LineSpan cuts it there).
  if (address_ >= tail) {
    const BName& names = document_->Names();
    const std::int32_t next = FirstNameAbove(names, address_);
    return next < names.Count() ? names.ByAddressAt(next).address - address_ : INT64_MAX;
  }
  return std::min<std::int64_t>(DumpLineBytes(), tail - address_);
}

// A tail line may span far more bytes than it shows; only its first DumpLineBytes bytes are read
// and shown.
std::int64_t DizaBodylineDump::ShownLength(std::int64_t span) {
  const Address tail = TailStart();
  return tail != kNoAddress && address_ >= tail ? std::min(span, DumpLineBytes()) : span;
}

// Inside the tail, the line starts at the last name at or below the address, if that name lies
// past the tail start; otherwise it starts at the tail start. This matches where UncutLength ends
// each tail line.
Address DizaBodylineDump::LineStartOf(Address address) {
  const Address tail = TailStart();
  if (tail != kNoAddress && address >= tail) {
    const BName& names = document_->Names();
    const std::int32_t next = FirstNameAbove(names, address);
    const Address named = next > 0 ? names.ByAddressAt(next - 1).address : kNoAddress;
    return named > tail ? named : tail;
  }
  return FixedLineStartOf(address, DumpLineBytes());
}

void DizaBodylineDump::MakeText() {
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  // Option index 1 selects the OEM page; every other index reads as ANSI.
  const bool oem = document_ != nullptr && document_->GetOptions().File.StringCodepage.Index() == 1;
  const CodePage page = oem ? CodePage::kOem : CodePage::kAnsi;
  text_.resize(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    text_[static_cast<std::size_t>(i)] = bytes[i] >= 0x20 ? CodePageToUnit(page, bytes[i]) : u'.';
  }
  const std::int64_t span = LineSpan();
  // Only a tail line shows fewer bytes than it spans. A span of 0x100000 with 16 shown bytes
  // appends 0xFFFF0, the bytes not shown.
  if (span > length) {
    // The tail line says how much it covers: "... (+N bytes)", N in hexadecimal.
    char16_t digits[kAdaptiveHexUnits];
    const int n = AdaptiveHex(digits, static_cast<std::uint64_t>(span - length));
    text_ += u" (+";
    text_.append(digits, static_cast<std::size_t>(n));
    text_ += u" bytes)";
  }
}

// All cells sit on one row, and cell i starts at i cell widths from the zone's left edge. An index
// past the line's bytes has no cell.
bool DizaBodylineDump::CellRect(const CellGeometry& zone, int byteIndex, CellBox* out) {
  if (out == nullptr || byteIndex < 0 || byteIndex >= LineLength()) return false;
  out->left = zone.left + byteIndex * zone.cellWidth;
  out->right = out->left + zone.cellWidth;
  out->top = zone.top;
  out->bottom = zone.top + zone.cellHeight;
  return true;
}

// y is not used, since all cells share one row. A point left of the zone or past the last byte has
// no address.
Address DizaBodylineDump::AddressAt(const CellGeometry& zone, int x, int) {
  const int index = CellIndexAt(zone, x);
  if (index < 0 || index >= LineLength()) return kNoAddress;
  return address_ + index;
}

// A zone with no width gives -1 instead of dividing by zero. With left 10 and width 8, x = 25
// gives 1.
int CellIndexAt(const CellGeometry& zone, int x) {
  if (x < zone.left || zone.cellWidth <= 0) return -1;
  return (x - zone.left) / zone.cellWidth;
}

}  // namespace kv
