// The markup of a large program for the saved-state benchmarks: one code
// segment at kBigMarkupBase with a region record every 16 bytes (code and
// data in turn) and a function name every 80 bytes, as a parse run and the
// reference scan leave them. The segment's file part is chosen by the
// caller; past it the segment is virtual, so a document of millions of
// records can stand on a small file.
//
// The writes go as a maker's and the reference scan's do: each region record
// under the markup lock, each name through the name store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "document/file_document.h"
#include "document/global_name.h"
#include "listing/diza.h"
#include "platform/lock.h"

namespace kv::bench_support {

inline constexpr Address kBigMarkupBase = 0x10000000;
inline constexpr std::int64_t kBigRegionStep = 16;
inline constexpr std::int64_t kBigNameStep = 80;

// The code segment of regions records, fileBytes of it in the file (from
// offset 0).
inline void AddBigSegment(FileDocument& document, std::int32_t regions, std::int64_t fileBytes) {
  const std::int64_t size = std::max<std::int64_t>(regions * kBigRegionStep + 0x1000, fileBytes);
  document.AddSegment(32, kBigMarkupBase, 0, fileBytes, size);
}

// Region records alternate code and data; an odd round swaps them, so every
// write of a round after the first changes its record.
inline void PutBigRegions(FileDocument& document, std::int32_t regions, std::uint32_t round = 0) {
  DizaTable* table = DizaTable::Of(document);
  const std::uint32_t code = DizaCodeRecord(32);
  const std::uint32_t data = DizaDataRecord(2, 4, false);
  const std::uint32_t even = (round & 1) != 0 ? data : code;
  const std::uint32_t odd = (round & 1) != 0 ? code : data;
  for (std::int32_t i = 0; i < regions; ++i) {
    LockGuard markup(document.MarkupLock());
    table->Put(kBigMarkupBase + i * kBigRegionStep, (i & 1) != 0 ? odd : even);
  }
}

// names function names "sub_<address>" replacing every name there was.
inline void PutBigNames(FileDocument& document, std::int32_t names) {
  document.Names().Clear();
  char16_t text[16];
  for (std::int32_t i = 0; i < names; ++i) {
    const Address address = kBigMarkupBase + i * kBigNameStep;
    char ascii[16];
    std::snprintf(ascii, sizeof ascii, "sub_%08llX", static_cast<unsigned long long>(address));
    for (int k = 0; k < 13; ++k) text[k] = static_cast<char16_t>(ascii[k]);
    document.Names().AddName(address, text, kNameKindFunction);
  }
}

}  // namespace kv::bench_support
