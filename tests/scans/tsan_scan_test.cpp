// Scans and makers at the same time (the suite the ThreadSanitizer run
// covers): the reference scan and the string scan run on their workers while
// this thread, as the interface would, makes code, dumps and strings over
// random ranges and reads the lists. Afterwards the pairs must be exactly
// those of a fresh scan of the final markup: a maker's range is dropped and
// rescanned by the maker, and the walk never works on a changed unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "document/parse_record.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "refer_test_support.h"
#include "scans/refer_scan.h"

namespace kv {
namespace {

using testing_scan::ScanDocument;
using testing_scan::ScanServices;
using Pairs = std::vector<std::pair<Address, Address>>;

Pairs FromPairs(FileDocument& document, ReferScan& refs) {
  LockGuard guard(document.ReferenceLock());
  Pairs pairs;
  for (int i = 0; i < refs.RefsFrom().Count(); ++i) pairs.emplace_back(refs.RefsFrom().At(i).first, refs.RefsFrom().At(i).second);
  return pairs;
}

// The refs-to list turned round and sorted: equal to the refs-from list when
// both hold the same pairs.
Pairs ToPairsTurned(FileDocument& document, ReferScan& refs) {
  LockGuard guard(document.ReferenceLock());
  Pairs pairs;
  for (int i = 0; i < refs.RefsTo().Count(); ++i) pairs.emplace_back(refs.RefsTo().At(i).second, refs.RefsTo().At(i).first);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TEST(ScansConcurrently, MakersBesideBothScansKeepThePairsExact) {
  constexpr std::int64_t kSize = 1 << 18;
  constexpr Address kBase = 0x400000;
  // Blocks of 32 bytes: a short jmp, a mov from memory, text, a zero.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize), 0x90);
  std::mt19937 random(11);
  for (std::int64_t b = 0; b < kSize; b += 32) {
    std::uint8_t* p = bytes.data() + b;
    p[0] = 0xEB;
    p[1] = static_cast<std::uint8_t>(random() % 30);
    p[2] = 0xA1;  // mov eax,[moffs32]
    const std::uint32_t target = static_cast<std::uint32_t>(kBase + random() % kSize);
    for (int i = 0; i < 4; ++i) p[3 + i] = static_cast<std::uint8_t>(target >> (8 * i));
    for (int i = 7; i < 19; ++i) p[i] = static_cast<std::uint8_t>('a' + (b / 32 + i) % 26);
    p[19] = 0;
  }
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  ScanDocument doc(bytes, 32, kFileFlagRefers | kFileFlagAscii | kFileFlagWideEven, kBase, extra);
  ASSERT_TRUE(doc.Code(kBase, 0, kSize));
  ReferScan& refs = *ReferScan::Of(doc.Doc());

  ASSERT_TRUE(refs.Start());
  ASSERT_TRUE(doc.Strings().Start());
  std::uniform_int_distribution<Address> where(kBase, kBase + kSize - 64);
  int made = 0;
  int refused = 0;
  int rounds = 0;
  while ((refs.Running() || doc.Strings().Running() || rounds < 200) && rounds < 4000) {
    const Address at = where(random);
    bool ok = false;
    switch (rounds % 3) {
      case 0: ok = MakerDump(doc.Doc()).Make(at, 8); break;
      case 1: ok = MakerCode(doc.Doc()).Make(at, 16); break;
      default: ok = MakerAsciiz(doc.Doc()).Make(at, -1); break;
    }
    ok ? ++made : ++refused;
    (void)refs.CountTo(at, 64);
    (void)doc.Strings().Count();
    ++rounds;
  }
  refs.Join();
  doc.Strings().Join();
  EXPECT_GT(made, 0);
  std::printf("%d makes, %d refused, %d found strings\n", made, refused, doc.Strings().Count());

  const Pairs concurrent = FromPairs(doc.Doc(), refs);
  EXPECT_EQ(concurrent, ToPairsTurned(doc.Doc(), refs));
  {
    LockGuard markup(doc.Doc().MarkupLock());
    refs.DropRange(kBase, kBase + kSize);
    refs.ScanRange(kBase, kBase + kSize);
  }
  EXPECT_EQ(concurrent, FromPairs(doc.Doc(), refs));
  EXPECT_GT(concurrent.size(), 500u);
}

}  // namespace
}  // namespace kv
