// Dump lines: their characters and their byte cells.
#include "listing/diza_bodyline_dump.h"

#include <algorithm>

#include "document/file_document.h"
#include "platform/codepage.h"

namespace kv {

DizaBodylineDump::DizaBodylineDump(FileDocument* document, Address regionStart, std::uint32_t attributes,
                                   Address regionEnd)
    : BDizaBodyLine(document, regionStart, attributes, regionEnd) {}

std::int64_t DizaBodylineDump::DumpLineBytes() const {
  // The option's range is 4..256; a line is never empty whatever it holds.
  return document_ != nullptr ? std::max<std::int64_t>(document_->GetOptions().File.DumpLineBytes.Value(), 1) : 16;
}

std::int64_t DizaBodylineDump::UncutLength() { return DumpLineBytes(); }

Address DizaBodylineDump::LineStartOf(Address address) { return FixedLineStartOf(address, DumpLineBytes()); }

void DizaBodylineDump::MakeText() {
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  const bool oem = document_ != nullptr && document_->GetOptions().File.StringCodepage.Index() == 1;
  const CodePage page = oem ? CodePage::kOem : CodePage::kAnsi;
  text_.resize(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    text_[static_cast<std::size_t>(i)] = bytes[i] >= 0x20 ? CodePageToUnit(page, bytes[i]) : u'.';
  }
}

bool DizaBodylineDump::CellRect(const CellGeometry& zone, int byteIndex, CellBox* out) {
  if (out == nullptr || byteIndex < 0 || byteIndex >= LineLength()) return false;
  out->left = zone.left + byteIndex * zone.cellWidth;
  out->right = out->left + zone.cellWidth;
  out->top = zone.top;
  out->bottom = zone.top + zone.cellHeight;
  return true;
}

Address DizaBodylineDump::AddressAt(const CellGeometry& zone, int x, int) {
  const int index = CellIndexAt(zone, x);
  if (index < 0 || index >= LineLength()) return kNoAddress;
  return address_ + index;
}

int CellIndexAt(const CellGeometry& zone, int x) {
  if (x < zone.left || zone.cellWidth <= 0) return -1;
  return (x - zone.left) / zone.cellWidth;
}

}  // namespace kv
