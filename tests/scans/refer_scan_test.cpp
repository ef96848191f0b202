// The reference scan: pairs of calls, jumps and tables of double words, the
// code records and names at call targets, the maker hooks that keep the
// pairs in step with the markup, the busy range and the references list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/parse_record.h"
#include "listing/maker_code.h"
#include "listing/b_maker_data.h"
#include "listing/maker_dump.h"
#include "refer_test_support.h"
#include "scans/refer_scan.h"

namespace kv {
namespace {

using testing_scan::ScanDocument;
using testing_scan::ScanServices;
using Bytes = std::vector<std::uint8_t>;
using Pairs = std::vector<std::pair<Address, Address>>;

ScanServices WithReferences() {
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  return extra;
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A call or jmp rel32 at address to target.
void PutBranch(Bytes& bytes, std::size_t at, Address address, std::uint8_t opcode, Address target) {
  bytes[at] = opcode;
  PutLe32(bytes, at + 1, static_cast<std::uint32_t>(target - (address + 5)));
}

class ReferDocument : public ScanDocument {
 public:
  ReferDocument(const Bytes& bytes, std::int32_t codeSize = 32, Address base = 0x400000)
      : ScanDocument(bytes, codeSize, kFileFlagRefers, base, WithReferences()) {}
  ReferScan& Refs() { return *ReferScan::Of(Doc()); }
  Pairs From() {
    Pairs pairs;
    LockGuard guard(Doc().ReferenceLock());
    for (int i = 0; i < Refs().RefsFrom().Count(); ++i) pairs.emplace_back(Refs().RefsFrom().At(i).first, Refs().RefsFrom().At(i).second);
    return pairs;
  }
  Pairs To() {
    Pairs pairs;
    LockGuard guard(Doc().ReferenceLock());
    for (int i = 0; i < Refs().RefsTo().Count(); ++i) pairs.emplace_back(Refs().RefsTo().At(i).second, Refs().RefsTo().At(i).first);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }
  std::uint32_t RecordAt(Address address) {
    LockGuard guard(Doc().MarkupLock());
    const std::int32_t i = Table().Find(address);
    return i >= 0 ? Table().At(i).attributes : 0xFFFFFFFFu;
  }
  void PutRecord(Address address, std::uint32_t attributes) {
    LockGuard guard(Doc().MarkupLock());
    Table().Put(address, attributes);
  }
};

// Code at 0x400000 (0x100 bytes of nop) with a call into a dump segment at
// 0x401000 and a jmp into the same segment.
Bytes CallAndJump() {
  Bytes bytes(0x200, 0x90);
  PutBranch(bytes, 0, 0x400000, 0xE8, 0x401000);
  PutBranch(bytes, 5, 0x400005, 0xE9, 0x401040);
  std::fill(bytes.begin() + 0x100, bytes.end(), 0xC3);
  return bytes;
}

TEST(ReferScan, CallMakesANamedCodeRegionAndJumpOnlyAPair) {
  ReferDocument doc(CallAndJump());
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  ASSERT_TRUE(doc.Data(0x401000, 0x100, 0x100));
  ASSERT_EQ(doc.Doc().AddressWidth(), 8);
  ASSERT_TRUE(IsDizaDump(doc.RecordAt(0x401000)));
  doc.Refs().ScanAll();

  const Pairs expected = {{0x400000, 0x401000}, {0x400005, 0x401040}};
  EXPECT_EQ(doc.From(), expected);
  EXPECT_EQ(doc.To(), expected);
  EXPECT_EQ(DizaKind(doc.RecordAt(0x401000)), kDizaCode);
  EXPECT_EQ(doc.RecordAt(0x401040), 0xFFFFFFFFu) << "a jmp writes no record";
  EXPECT_EQ(doc.Doc().Names().NameAt(0x401000, 0).ToUtf8(), "fn_00401000");
  EXPECT_EQ(BName::KindOf(doc.Doc().Names().NameTextAt(0x401000, 0)), kNameKindFunction);
  EXPECT_EQ(doc.Doc().Names().NameCountAt(0x401040), 0);
  EXPECT_EQ(doc.Doc().AutomaticNameCount(), 1);
  EXPECT_EQ(doc.LogLines().back().rfind("Refers scan is finished in ", 0), 0u);

  // A second scan finds the same pairs and the name taken: nothing doubles.
  doc.Refs().ScanAll();
  EXPECT_EQ(doc.From(), expected);
  EXPECT_EQ(doc.Doc().Names().NameCountAt(0x401000), 1);
  EXPECT_EQ(doc.Doc().AutomaticNameCount(), 1);
}

// A 64-bit document's address text holds a backtick, which a name may not:
// the call target is named with the digits alone.
TEST(ReferScan, ACallTargetOfA64BitFileIsNamedByItsDigits) {
  constexpr Address kBase = 0x140000000;
  Bytes bytes(0x200, 0x90);
  PutBranch(bytes, 0, kBase, 0xE8, kBase + 0x1000);
  std::fill(bytes.begin() + 0x100, bytes.end(), 0xC3);
  ReferDocument doc(bytes, 64, kBase);
  ASSERT_TRUE(doc.Code(kBase, 0, 0x100));
  ASSERT_TRUE(doc.Data(kBase + 0x1000, 0x100, 0x100));
  ASSERT_GT(doc.Doc().AddressWidth(), 8);
  doc.Refs().ScanAll();
  ASSERT_EQ(doc.Doc().Names().NameCountAt(kBase + 0x1000), 1);
  EXPECT_EQ(doc.Doc().Names().NameAt(kBase + 0x1000, 0).ToUtf8(), "fn_0140001000");
  EXPECT_EQ(BName::KindOf(doc.Doc().Names().NameTextAt(kBase + 0x1000, 0)), kNameKindFunction);
}

// A call target named by the parser (or the user) keeps its name in front:
// the operand shows it, not an automatic name added behind it.
TEST(ReferScan, ANamedCallTargetGetsNoAutomaticName) {
  ReferDocument doc(CallAndJump());
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  ASSERT_TRUE(doc.Data(0x401000, 0x100, 0x100));
  ASSERT_TRUE(doc.Doc().Names().AddName(0x401000, u"printf@plt"));
  doc.Refs().ScanAll();
  EXPECT_EQ(doc.From(), (Pairs{{0x400000, 0x401000}, {0x400005, 0x401040}}));
  EXPECT_EQ(DizaKind(doc.RecordAt(0x401000)), kDizaCode);
  EXPECT_EQ(doc.Doc().Names().NameCountAt(0x401000), 1);
  EXPECT_EQ(doc.Doc().Names().NameAt(0x401000, 0).ToUtf8(), "printf@plt");
  EXPECT_EQ(doc.Doc().AutomaticNameCount(), 0);
}

TEST(ReferScan, TargetsOutsideTheSpanAndEmptySegmentsGiveNothing) {
  Bytes bytes(0x100, 0x90);
  PutBranch(bytes, 0, 0x400000, 0xE8, 0x10000000);
  ReferDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  ASSERT_TRUE(doc.Doc().AddSegment(32, 0x500000, 0x100, 0, 0x100));
  doc.Refs().ScanAll();
  EXPECT_TRUE(doc.From().empty());
  EXPECT_EQ(doc.Doc().AutomaticNameCount(), 0);
}

// A table of four double words at 0x401000: two addresses of the span, one
// beyond it, one zero.
struct DwordCase {
  const char* name;
  std::int32_t codeSize;
  Address base;
  Pairs pairs;
};

TEST(ReferScan, DwordTablesGivePairsOnlyIn32BitFilesWithABase) {
  const std::vector<DwordCase> cases = {
      {"32-bit with base", 32, 0x400000, {{0x401000, 0x400000}, {0x401008, 0x401004}}},
      {"base 0", 32, 0, {}},
      {"16-bit file", 16, 0x400000, {}},
  };
  for (const DwordCase& c : cases) {
    Bytes bytes(0x200, 0x90);
    PutLe32(bytes, 0x100, 0x400000);
    PutLe32(bytes, 0x104, 0x12345678);
    PutLe32(bytes, 0x108, 0x401004);
    PutLe32(bytes, 0x10C, 0);
    ReferDocument doc(bytes, c.codeSize, c.base);
    ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
    ASSERT_TRUE(doc.Data(0x401000, 0x100, 0x100));
    doc.PutRecord(0x401000, DizaDataRecord(2, 4, false));
    doc.PutRecord(0x401010, kDizaDumpRecord);
    doc.Refs().ScanAll();
    EXPECT_EQ(doc.From(), c.pairs) << c.name;
  }
}

TEST(ReferScan, ASixByteDwordLineGivesOnePairAtMost) {
  Bytes bytes(0x200, 0x90);
  PutLe32(bytes, 0x100, 0x400010);
  PutLe32(bytes, 0x104, 0x401000);  // its last two bytes lie beyond the line
  ReferDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  ASSERT_TRUE(doc.Data(0x401000, 0x100, 0x100));
  doc.PutRecord(0x401000, DizaDataRecord(2, 4, false));
  doc.PutRecord(0x401006, kDizaDumpRecord);
  doc.Refs().ScanAll();
  const Pairs expected = {{0x401000, 0x400010}};
  EXPECT_EQ(doc.From(), expected);
}

TEST(ReferScan, MakersDropAndRestoreThePairsOfTheirRange) {
  Bytes bytes(0x200, 0x90);
  PutBranch(bytes, 0x10, 0x400010, 0xE8, 0x400080);
  PutBranch(bytes, 0x15, 0x400015, 0xE8, 0x400090);
  PutBranch(bytes, 0x40, 0x400040, 0xE9, 0x4000A0);
  ReferDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  doc.Refs().ScanAll();
  const Pairs all = {{0x400010, 0x400080}, {0x400015, 0x400090}, {0x400040, 0x4000A0}};
  ASSERT_EQ(doc.From(), all);

  // Byte data over both calls: their pairs go from both lists.
  ASSERT_TRUE(MakerByte(doc.Doc()).Make(0x400010, 10));
  const Pairs jumpOnly = {{0x400040, 0x4000A0}};
  EXPECT_EQ(doc.From(), jumpOnly);
  EXPECT_EQ(doc.To(), jumpOnly);

  // Code again: the calls are scanned anew.
  ASSERT_TRUE(MakerCode(doc.Doc()).Make(0x400010, 10));
  EXPECT_EQ(doc.From(), all);
  EXPECT_EQ(doc.To(), all);
}

TEST(ReferScan, ReferencesListFollowsTheWatchedTarget) {
  Bytes bytes(0x200, 0x90);
  PutBranch(bytes, 0x10, 0x400010, 0xE8, 0x400080);
  PutBranch(bytes, 0x20, 0x400020, 0xE9, 0x400080);
  PutBranch(bytes, 0x30, 0x400030, 0xE9, 0x400090);
  ReferDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  doc.Refs().ScanAll();
  EXPECT_EQ(doc.Refs().ShowReferencesTo(0x400080, 1), 2);
  ResultLine line;
  ASSERT_TRUE(doc.Refs().Result().CopyLine(0, &line));
  EXPECT_EQ(line.position.address, 0x400010);
  EXPECT_EQ(DizaKind(line.position.line), kDizaCode);
  EXPECT_NE(std::u16string_view(line.text).find(u"call"), std::u16string_view::npos) << StringW(line.text).ToUtf8();
  EXPECT_EQ(doc.Refs().CountTo(0x400080, 0x20), 3);

  // A new source of the watched target found by a rescan joins the list.
  EXPECT_TRUE(MakerDump(doc.Doc()).Make(0x400030, 5));
  ASSERT_TRUE(MakerCode(doc.Doc()).Make(0x400030, 5));
  EXPECT_EQ(doc.Refs().Result().Count(), 2);
  EXPECT_TRUE(doc.Refs().Result().OfferReference(doc.Doc(), 0x400040, 0x400080));
  EXPECT_EQ(doc.Refs().Result().Count(), 3);
  // A make over the watched target empties the list.
  ASSERT_TRUE(MakerDump(doc.Doc()).Make(0x400080, 4));
  EXPECT_EQ(doc.Refs().Result().Count(), 0);
  EXPECT_EQ(doc.Refs().Result().WatchedStart(), kNoAddress);
}

TEST(ReferScan, MakersOverTheBusyUnitAreRefused) {
  ReferDocument doc(Bytes(0x100, 0x90));
  ASSERT_TRUE(doc.Code(0x400000, 0, 0x100));
  doc.Refs().SetBusy(0x400040, 0x400080);
  EXPECT_FALSE(MakerDump(doc.Doc()).Make(0x400070, 0x20));
  EXPECT_EQ(doc.LogLines().back().find("the address is busy by refers scan."), doc.LogLines().back().size() - 35)
      << doc.LogLines().back();
  EXPECT_TRUE(MakerDump(doc.Doc()).Make(0x400080, 0x10));
  EXPECT_TRUE(MakerDump(doc.Doc()).Make(0x400000, 0x40));
  doc.Refs().SetBusy(0, 0);
  EXPECT_TRUE(MakerDump(doc.Doc()).Make(0x400040, 0x10));
}

}  // namespace
}  // namespace kv
