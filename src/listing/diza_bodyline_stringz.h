// BDizaBodylineStringz and its two lines: a string region is one line (a
// record of length 0 counts as one character).
//
// DizaBodylineAsciiz shows an 8-bit string in its code page (the record's
// bits 20-23: 1 ANSI, 2 OEM, 3 UTF-8; 0 takes the document's StringCodepage):
// ANSI and OEM text (OEM first turned into the ANSI byte of the same
// character) as runs in single quotes, UTF-8 text decoded and written like a
// UTF-16 string but without the L. DizaBodylineUnicode shows UTF-16 units as
// runs opened with L". In every form the units 0, LF and CR stand outside the
// quotes as 0, 10 and 13, and runs and numbers are joined by ",":
//   48 69 0D 0A 00       -> 'Hi',13,10,0
//   41 00 0A 00 00 00    -> L"A",10,0
#pragma once

#include <string_view>

#include "listing/diza_line.h"

namespace kv {

class BDizaBodylineStringz : public BDizaBodyLine {
 public:
  using BDizaBodyLine::BDizaBodyLine;

  Address LineStartOf(Address address) override;
};

class DizaBodylineAsciiz final : public BDizaBodylineStringz {
 public:
  using BDizaBodylineStringz::BDizaBodylineStringz;

  void MakeText() override;
  // 1 ANSI, 2 OEM, 3 UTF-8: the record's, else the document's.
  int Codepage() const;

 protected:
  std::int64_t UncutLength() override;
};

class DizaBodylineUnicode final : public BDizaBodylineStringz {
 public:
  using BDizaBodylineStringz::BDizaBodylineStringz;

  void MakeText() override;

 protected:
  std::int64_t UncutLength() override;
};

// Appends the quoted form of units to out: each run of ordinary units opened
// with prefix and quote and closed with quote; 0, 10 and 13 as numbers.
void AppendQuotedRuns(std::u16string_view units, char16_t quote, std::u16string_view prefix, StringW& out);

}  // namespace kv
