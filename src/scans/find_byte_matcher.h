// FindByteMatcher: finds every occurrence of a byte pattern with wildcards.
//
// A position matches when every pattern byte that is not a wildcard equals
// the data byte, or (without match case) the data byte equals the pattern
// byte with the case of its letter swapped. Letters are those of the 8-bit
// code page (ANSI, or OEM with the OEM flag); the hex find matches exactly
// (match case, no code page).
//
// Searching skips with a Horspool table built on the longest run of the
// pattern without wildcards: the forward skip of a byte value is the distance
// from its last occurrence in the run (the run's last byte excluded) to the
// run's end, and the run length for values not in it; the backward table is
// the mirror image. Data bytes are looked up through the byte map, which
// folds letters to upper case when case is not matched. Exact patterns are
// searched instead with a vector filter (two fixed pattern bytes compared 16
// or 32 positions at a time, each candidate checked in full), which finds the
// same positions several times faster than a skip table when the run is
// short. Both directions report overlapping matches: after a match at p the
// next search starts at p + 1 (down) or p - 1 (up).
//
// A prepared matcher is read-only: several threads may search with it.
#pragma once

#include <cstdint>

#include "scans/hex_pattern.h"

namespace kv {

class FindByteMatcher {
 public:
  enum class Strategy : std::uint8_t { kAuto, kHorspool, kVector16, kVector32 };

  // False when the pattern has no byte that is not a wildcard.
  bool Prepare(const HexPattern& pattern, bool matchCase, bool oem);
  // Chooses the search loop (tests compare them); kAuto picks the fastest
  // that fits the pattern and the processor. Call after Prepare.
  void SetStrategy(Strategy strategy);
  Strategy ActiveStrategy() const { return strategy_; }

  std::int32_t Length() const { return length_; }
  std::int32_t RunStart() const { return runStart_; }
  std::int32_t RunLength() const { return runLength_; }
  bool MatchCase() const { return matchCase_ != 0; }
  bool Oem() const { return oem_ != 0; }
  std::uint8_t MapByte(std::uint8_t value) const { return map_[value]; }
  std::int32_t SkipDown(std::uint8_t value) const { return skipDown_[value]; }
  std::int32_t SkipUp(std::uint8_t value) const { return skipUp_[value]; }

  // True when the pattern matches at at (Length() bytes readable).
  bool MatchAt(const std::uint8_t* at) const;
  // The lowest match p >= from with p + Length() <= size, or -1.
  std::int64_t FindDown(const std::uint8_t* data, std::int64_t size, std::int64_t from) const;
  // The highest match p < before with p + Length() <= size, or -1.
  std::int64_t FindUp(const std::uint8_t* data, std::int64_t size, std::int64_t before) const;

 private:
  std::int64_t HorspoolDown(const std::uint8_t* data, std::int64_t last, std::int64_t from) const;
  std::int64_t HorspoolUp(const std::uint8_t* data, std::int64_t from) const;
  std::int64_t Vector16Down(const std::uint8_t* data, std::int64_t last, std::int64_t from) const;
  std::int64_t Vector16Up(const std::uint8_t* data, std::int64_t last, std::int64_t from) const;
  std::int64_t Vector32Down(const std::uint8_t* data, std::int64_t last, std::int64_t from) const;
  std::int64_t Vector32Up(const std::uint8_t* data, std::int64_t last, std::int64_t from) const;

  std::uint8_t oem_ = 0;
  std::uint8_t matchCase_ = 1;
  std::uint8_t pattern_[kMaxHexPattern] = {};
  std::uint8_t swapped_[kMaxHexPattern] = {};
  std::uint8_t wild_[kMaxHexPattern] = {};
  std::uint8_t map_[256] = {};
  std::int32_t skipDown_[256] = {};
  std::int32_t skipUp_[256] = {};
  std::int32_t length_ = 0;
  std::int32_t runLength_ = 0;
  std::int32_t runStart_ = 0;
  // The two fixed bytes of the vector filter (equal when only one is fixed).
  std::int32_t anchor1_ = 0;
  std::int32_t anchor2_ = 0;
  Strategy strategy_ = Strategy::kHorspool;
};

}  // namespace kv
