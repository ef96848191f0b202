// DizaBodylineDump: a line of a hex dump region.
//
// Lines are DumpLineBytes long from the region start. The body text is one
// character per byte: the byte itself from 0x20 on, "." below, read in the
// ANSI code page, or the OEM page when the document's StringCodepage is OEM.
// The hex bytes are drawn by the dump zone from the line's bytes. Byte i
// occupies character cell i of the body zone.
#pragma once

#include "listing/diza_line.h"

namespace kv {

class DizaBodylineDump final : public BDizaBodyLine {
 public:
  DizaBodylineDump(FileDocument* document, Address regionStart, std::uint32_t attributes, Address regionEnd);

  void MakeText() override;
  Address LineStartOf(Address address) override;
  bool CellRect(const CellGeometry& zone, int byteIndex, CellBox* out) override;
  Address AddressAt(const CellGeometry& zone, int x, int y) override;

 protected:
  std::int64_t UncutLength() override;

 private:
  std::int64_t DumpLineBytes() const;
};

// The character cell index under x in zone (floor division), or -1 left of it.
int CellIndexAt(const CellGeometry& zone, int x);

}  // namespace kv
