// Byte lines: hexadecimal text and byte cells.
#include "listing/diza_bodyline_byteline.h"

#include "listing/diza.h"
#include "listing/diza_bodyline_dump.h"

namespace kv {

DizaBodylineByteline::DizaBodylineByteline(FileDocument* document, Address regionStart, std::uint32_t attributes,
                                           Address regionEnd)
    : BDizaBodyLine(document, regionStart, attributes, regionEnd) {}

// The uncut length is the record's bytes per line; LineLength cuts it at the next record.
std::int64_t DizaBodylineByteline::UncutLength() { return attributes_ & kDizaBytesPerLine; }

Address DizaBodylineByteline::LineStartOf(Address address) {
  return FixedLineStartOf(address, attributes_ & kDizaBytesPerLine);
}

void DizaBodylineByteline::MakeText() {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  text_.clear();
  text_.reserve(static_cast<std::size_t>(length) * 3);
  for (std::int32_t i = 0; i < length; ++i) {
    // The text holds 3 * length - 1 characters. For example, 6 bytes give 17.
    if (i != 0) text_.push_back(i % 4 == 0 ? u'-' : u' ');
    text_.push_back(kHex[bytes[i] >> 4]);
    text_.push_back(kHex[bytes[i] & 0xF]);
  }
}

bool DizaBodylineByteline::CellRect(const CellGeometry& zone, int byteIndex, CellBox* out) {
  if (out == nullptr || byteIndex < 0 || byteIndex >= LineLength()) return false;
  // Byte i starts 3i cells in and is two cells wide, so byte 2 spans cells 6 and 7.
  out->left = zone.left + 3 * byteIndex * zone.cellWidth;
  out->right = out->left + 2 * zone.cellWidth;
  out->top = zone.top;
  out->bottom = zone.top + zone.cellHeight;
  return true;
}

Address DizaBodylineByteline::AddressAt(const CellGeometry& zone, int x, int) {
  const int cell = CellIndexAt(zone, x);
  // Dividing by 3 maps both hex cells and the separator cell to one byte: cells 6, 7 and 8 all
  // give byte 2. A negative cell or one past the last byte yields no address.
  if (cell < 0 || cell / 3 >= LineLength()) return kNoAddress;
  return address_ + cell / 3;
}

}  // namespace kv
