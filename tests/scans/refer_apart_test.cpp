// The whole-file scan decodes its units with no lock held and stores what it
// found afterwards; a walk of a range (ScanRange) holds the markup lock for
// each unit as a whole. Both must leave the same pairs, region records and
// names, also where a call target cuts the region being decoded (a target
// ahead in the same unit, a target inside the next instruction's bytes), where
// a call lands in a later region of the unit, and around data regions whose
// double words give pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "document/parse_record.h"
#include "refer_test_support.h"
#include "scans/refer_scan.h"

namespace kv {
namespace {

using testing_scan::ScanDocument;
using testing_scan::ScanServices;
using Bytes = std::vector<std::uint8_t>;

ScanServices WithReferences() {
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  return extra;
}

// Random bytes with a call rel32 every 8..63 bytes; most targets lie up to
// 40 KB either way, one in eight a few bytes after the call (inside the
// instruction that follows it), and every dword that a data region may read
// is an address of the file.
Bytes MixedCode(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  for (std::size_t at = 0; at + 5 <= size; at += 8 + random() % 56) {
    const std::int64_t near = static_cast<std::int64_t>(at) + 5 + static_cast<std::int64_t>(random() % 8);
    const std::int64_t far = static_cast<std::int64_t>(at) + static_cast<std::int64_t>(random() % 80000) - 40000;
    const std::int64_t target = std::clamp<std::int64_t>(random() % 8 == 0 ? near : far, 0,
                                                         static_cast<std::int64_t>(size) - 1);
    const auto rel = static_cast<std::uint32_t>(target - static_cast<std::int64_t>(at + 5));
    bytes[at] = 0xE8;
    for (int i = 0; i < 4; ++i) bytes[at + 1 + i] = static_cast<std::uint8_t>(rel >> (8 * i));
  }
  return bytes;
}

struct Outcome {
  std::vector<std::pair<Address, std::uint32_t>> records;
  std::vector<std::pair<Address, Address>> from;
  std::vector<std::pair<Address, Address>> to;
  std::vector<std::pair<Address, std::string>> names;
  std::int32_t automaticNames = 0;
};

struct Layout {
  const char* name;
  std::int32_t codeSize;
  // (offset, record) put before the scan: 1 a dword data region, 2 a dump,
  // 0 code again.
  std::vector<std::pair<std::int64_t, int>> regions;
};

class ApartDocument : public ScanDocument {
 public:
  ApartDocument(const Bytes& bytes, const Layout& layout, Address base)
      : ScanDocument(bytes, layout.codeSize, kFileFlagRefers, base, WithReferences()) {
    EXPECT_TRUE(Code(base, 0, static_cast<std::int64_t>(bytes.size())));
    LockGuard markup(Doc().MarkupLock());
    for (const auto& [offset, kind] : layout.regions) {
      const std::uint32_t record = kind == 1   ? DizaDataRecord(2, 4, false)
                                   : kind == 2 ? kDizaDumpRecord
                                               : Table().CodeRecord();
      Table().Put(base + offset, record);
    }
  }
  ReferScan& Refs() { return *ReferScan::Of(Doc()); }

  Outcome Take() {
    Outcome out;
    LockGuard markup(Doc().MarkupLock());
    LockGuard reference(Doc().ReferenceLock());
    for (std::int32_t i = 0; i < Table().Count(); ++i) {
      const Diza& record = Table().At(i);
      out.records.emplace_back(record.address, record.attributes);
      if (Doc().Names().NameCountAt(record.address) > 0) {
        out.names.emplace_back(record.address, Doc().Names().NameAt(record.address, 0).ToUtf8());
      }
    }
    for (std::int32_t i = 0; i < Refs().RefsFrom().Count(); ++i) {
      out.from.emplace_back(Refs().RefsFrom().At(i).first, Refs().RefsFrom().At(i).second);
    }
    for (std::int32_t i = 0; i < Refs().RefsTo().Count(); ++i) {
      out.to.emplace_back(Refs().RefsTo().At(i).first, Refs().RefsTo().At(i).second);
    }
    out.automaticNames = Doc().AutomaticNameCount();
    return out;
  }
};

TEST(ReferScanApart, TheWholeFileScanFindsWhatAWalkUnderTheLockFinds) {
  constexpr Address kBase = 0x400000;
  constexpr std::size_t kSize = 300 * 1024;  // nineteen units
  const std::vector<Layout> layouts = {
      {"64-bit code only", 64, {}},
      {"32-bit with dword tables and dumps",
       32,
       {{0x9000, 1}, {0x9100, 0}, {0x1FFF0, 1}, {0x20010, 2}, {0x20400, 0}, {0x33FFE, 2}, {0x34003, 0}}},
  };
  for (const Layout& layout : layouts) {
    for (const std::uint32_t seed : {1u, 2u}) {
      const Bytes bytes = MixedCode(kSize, seed);
      ApartDocument apart(bytes, layout, kBase);
      ApartDocument locked(bytes, layout, kBase);
      apart.Refs().ScanAll();
      locked.Refs().ScanRange(kBase, kBase + static_cast<Address>(kSize));
      const Outcome a = apart.Take();
      const Outcome b = locked.Take();
      const std::string where = std::string(layout.name) + ", seed " + std::to_string(seed);
      // The case must exercise the cuts: many calls became regions.
      EXPECT_GT(a.automaticNames, 1000) << where;
      EXPECT_GT(a.from.size(), 5000u) << where;
      EXPECT_EQ(a.records, b.records) << where;
      EXPECT_EQ(a.from, b.from) << where;
      EXPECT_EQ(a.to, b.to) << where;
      EXPECT_EQ(a.names, b.names) << where;
      EXPECT_EQ(a.automaticNames, b.automaticNames) << where;
    }
  }
}

}  // namespace
}  // namespace kv
