// DizaBodylineDump: a line of a hex dump region.
//
// Lines are DumpLineBytes long from the region start. The body text is one
// character per byte: the byte itself from 0x20 on, "." below, read in the
// ANSI code page, or the OEM page when the document's StringCodepage is OEM.
// The hex bytes are drawn by the dump zone from the line's bytes. Byte i
// occupies character cell i of the body zone.
//
// The part of the region that lies in a long virtual tail of its segment (no
// file bytes, kLongVirtualTail or more addresses up to the region's end) is
// one line: it starts where the tail starts in the region, spans the rest of
// the region and shows its first DumpLineBytes bytes, its text followed by
// the number of bytes it covers. A name inside the tail (a variable of a
// large .bss) starts a new tail line, so every name keeps its line. The line before it is cut where the tail
// starts. So a section that claims a terabyte of zeros is one line to every
// walk (the listing, the line find, the window's pages).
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
  std::int64_t ShownLength(std::int64_t span) override;

 private:
  std::int64_t DumpLineBytes() const;
  // The start of the region's long virtual tail line, or -1 when it has none
  // (found once per line object: a region lies in one segment).
  Address TailStart();
  bool tailKnown_ = false;
  Address tailStart_ = kNoAddress;
};

// The character cell index under x in zone (floor division), or -1 left of it.
int CellIndexAt(const CellGeometry& zone, int x);

}  // namespace kv
