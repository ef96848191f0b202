// DizaBodylineByteline: a line of a byte-line region, a fixed number of
// bytes per line (the record's bits 0-15) shown as hexadecimal.
//
// The text is "%02X" per byte, separated by " ", except "-" before every
// fourth byte of the line: "00 01 02 03-04 05". Byte i occupies the two
// character cells 3i and 3i + 1; a point over the separator after it still
// belongs to byte i.
#pragma once

#include "listing/diza_line.h"

namespace kv {

class DizaBodylineByteline final : public BDizaBodyLine {
 public:
  DizaBodylineByteline(FileDocument* document, Address regionStart, std::uint32_t attributes, Address regionEnd);

  void MakeText() override;
  Address LineStartOf(Address address) override;
  bool CellRect(const CellGeometry& zone, int byteIndex, CellBox* out) override;
  Address AddressAt(const CellGeometry& zone, int x, int y) override;

 protected:
  std::int64_t UncutLength() override;
};

}  // namespace kv
