// The base behaviour of body lines (cut length, bytes, no cells, no rows) and
// the factory that picks the line class of a region record.
#include "listing/diza_line.h"

#include <algorithm>
#include <cstring>

#include "document/diza_pos.h"
#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_bodyline_byteline.h"
#include "listing/diza_bodyline_code.h"
#include "listing/diza_bodyline_data.h"
#include "listing/diza_bodyline_dump.h"
#include "listing/diza_bodyline_stringz.h"

namespace kv {

BDizaBodyLine::BDizaBodyLine(FileDocument* document, Address regionStart, std::uint32_t attributes,
                             Address regionEnd)
    : BDizaLine(document, regionStart, attributes), regionStart_(regionStart), regionEnd_(regionEnd) {}

BDizaBodyLine::~BDizaBodyLine() = default;

// The same address keeps the cached length, bytes and text. A new address resets them, so
// LineLength and Bytes recompute on their next call; the byte buffer is kept for reuse.
void BDizaBodyLine::SetAddress(Address address) {
  if (address == address_) return;
  address_ = address;
  length_ = -1;
  segmentEnd_ = kNoAddress;
  bytesRead_ = false;
  text_.clear();
}

// The base class has no line structure of its own to map an address onto.
Address BDizaBodyLine::LineStartOf(Address) { return kNoAddress; }

// LineLength sets span_ as a side effect, so it must run first.
std::int64_t BDizaBodyLine::LineSpan() {
  LineLength();
  return span_;
}

// The result is cached until SetAddress. The span is UncutLength cut at the earlier of the
// segment's end and the region's end; the length is ShownLength of that span, clamped to 0..span.
// With 16-byte lines, address 0x1000 and a segment ending at 0x1008, both are 8. The length is 0
// with no document, a negative address, no segment, or an address at or past the limit.
std::int32_t BDizaBodyLine::LineLength() {
  if (length_ >= 0) return length_;
  length_ = 0;
  span_ = 0;
  if (document_ == nullptr || address_ < 0) return length_;
  const KSegment* segment = document_->Segments().FindSegment(address_);
  if (segment == nullptr) return length_;
  segmentEnd_ = segment->End();
  Address limit = segment->End();
  if (regionEnd_ != kNoAddress && regionEnd_ < limit) limit = regionEnd_;
  if (limit <= address_) return length_;
  span_ = std::max<std::int64_t>(std::min<std::int64_t>(UncutLength(), limit - address_), 0);
  // The bytes shown are read into one buffer: never more than 2^31 of them
  // (the widest kind with a fixed length, byte lines, stays at 65535).
  const std::int64_t shown = std::min<std::int64_t>(ShownLength(span_), INT32_MAX - kByteSlack);
  length_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(shown, 0, span_));
  return length_;
}

// By default a line shows every byte it spans.
std::int64_t BDizaBodyLine::ShownLength(std::int64_t span) { return span; }

// The buffer only grows and is zeroed up to length + kByteSlack before the read, so bytes past the
// line read as 0. A line of length 0 still returns a valid buffer.
const std::uint8_t* BDizaBodyLine::Bytes() {
  if (!bytesRead_) {
    const std::int32_t length = LineLength();
    const std::size_t size = static_cast<std::size_t>(length) + kByteSlack;
    if (size > bytesCapacity_) {
      bytes_ = std::make_unique<std::uint8_t[]>(size);
      bytesCapacity_ = size;
    }
    std::memset(bytes_.get(), 0, size);
    if (length > 0 && document_ != nullptr) document_->ReadBytes(address_, bytes_.get(), length);
    bytesRead_ = true;
  }
  return bytes_.get();
}

// Body text has one colour unless a line class colours it.
void BDizaBodyLine::TextColors(std::uint8_t* out) const {
  if (out != nullptr) std::memset(out, kBodyColorText, text_.size());
}

// Base lines have no byte cells, so a point on the line maps to the line's own address.
bool BDizaBodyLine::CellRect(const CellGeometry&, int, CellBox*) { return false; }

Address BDizaBodyLine::AddressAt(const CellGeometry&, int, int) { return address_; }

// Base lines have no rows in the data display pane, and Enter on one is reported as handled.
int BDizaBodyLine::ShowAsRows(ShowAsRowList&) { return 0; }

bool BDizaBodyLine::ShowAsClick(ShowAsRowList&, const DIZA_POS&, int, char16_t character) {
  return character == kShowAsEnter;
}

// With region start 0x1000, line length 16 and address 0x1013, the result is 0x1013 - 3 = 0x1010.
// An address before the region, or a line length of 0 or less, gives the region start.
Address BDizaBodyLine::FixedLineStartOf(Address address, std::int64_t lineLength) const {
  if (address < regionStart_ || lineLength <= 0) return regionStart_;
  return address - (address - regionStart_) % lineLength;
}

// Kinds with no body class still get a plain BDizaLine, so every region record yields a line.
std::unique_ptr<BDizaLine> MakeDizaLine(FileDocument* document, const Diza& region, Address regionEnd) {
  if (std::unique_ptr<BDizaBodyLine> body = MakeDizaBodyLine(document, region, regionEnd)) return body;
  return std::make_unique<BDizaLine>(document, region.address, region.attributes);
}

std::unique_ptr<BDizaBodyLine> MakeDizaBodyLine(FileDocument* document, const Diza& region, Address regionEnd) {
  const Address start = region.address;
  const std::uint32_t attributes = region.attributes;
  // A dump record with bytes-per-line bits becomes a byte line. A string record's type bits select
  // ASCIIZ for 0 and Unicode for 1; any other value, like any unknown kind, gives no body line.
  switch (DizaKind(attributes)) {
    case kDizaCode:
      return std::make_unique<DizaBodylineCode>(document, start, attributes, regionEnd);
    case kDizaData:
      return std::make_unique<DizaBodylineData>(document, start, attributes, regionEnd);
    case kDizaDump:
      if ((attributes & kDizaBytesPerLine) != 0) {
        return std::make_unique<DizaBodylineByteline>(document, start, attributes, regionEnd);
      }
      return std::make_unique<DizaBodylineDump>(document, start, attributes, regionEnd);
    case kDizaString:
      switch ((attributes & kDizaStringTypeMask) >> 24) {
        case 0: return std::make_unique<DizaBodylineAsciiz>(document, start, attributes, regionEnd);
        case 1: return std::make_unique<DizaBodylineUnicode>(document, start, attributes, regionEnd);
        default: return nullptr;
      }
    default:
      return nullptr;
  }
}

}  // namespace kv
