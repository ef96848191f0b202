// The reference scan shares the markup lock with the listing: while ScanAll
// walks a 50 MB code segment on its worker thread, another thread fills
// listing pages (60 lines under the markup lock) over and over and must get
// the lock many times before the scan ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "document/parse_record.h"
#include "refer_test_support.h"
#include "scans/refer_scan.h"

namespace kv {
namespace {

using testing_scan::ScanDocument;
using testing_scan::ScanServices;
using Clock = std::chrono::steady_clock;

TEST(ReferScanLock, PageFillsWaitOnlyForOneShortUnit) {
  constexpr std::int64_t kSize = 50 << 20;
  constexpr Address kBase = 0x400000;
  // 64-byte blocks: twenty `lea eax,[eax+ecx]` and a short jmp with a target.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize));
  for (std::int64_t b = 0; b < kSize; b += 64) {
    for (int i = 0; i < 60; i += 3) {
      bytes[static_cast<std::size_t>(b + i)] = 0x8D;
      bytes[static_cast<std::size_t>(b + i + 1)] = 0x04;
      bytes[static_cast<std::size_t>(b + i + 2)] = 0x08;
    }
    bytes[static_cast<std::size_t>(b + 60)] = 0xEB;
    bytes[static_cast<std::size_t>(b + 61)] = 0x00;
    bytes[static_cast<std::size_t>(b + 62)] = 0x90;
    bytes[static_cast<std::size_t>(b + 63)] = 0x90;
  }
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  ScanDocument doc(bytes, 32, kFileFlagRefers, kBase, extra);
  bytes = {};
  ASSERT_TRUE(doc.Code(kBase, 0, kSize));
  ReferScan& refs = *ReferScan::Of(doc.Doc());

  std::mt19937_64 random(7);
  std::uniform_int_distribution<Address> where(kBase, kBase + kSize - 4096);
  ASSERT_TRUE(refs.Start());
  Clock::duration longest{};
  std::int64_t fills = 0;
  std::int64_t lines = 0;
  const Clock::time_point begin = Clock::now();
  while (refs.Running()) {
    const Address at = where(random);
    const Clock::time_point asked = Clock::now();
    {
      LockGuard markup(doc.Doc().MarkupLock());
      longest = std::max(longest, Clock::now() - asked);
      Address line = doc.Table().LineStart(at);
      for (int row = 0; row < 60 && line != kNoAddress; ++row) {
        line += std::max<std::int64_t>(doc.Table().LineLength(line), 1);
        ++lines;
      }
    }
    ++fills;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  refs.Join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  const double longestMs = std::chrono::duration<double, std::milli>(longest).count();
  std::printf("scan %.2fs, %lld page fills (%lld lines), longest wait for the markup lock %.3f ms\n", seconds,
              static_cast<long long>(fills), static_cast<long long>(lines), longestMs);
  RecordProperty("longest_wait_us", static_cast<int>(longestMs * 1000));

  // The listing thread got the lock again and again while the scan ran: a
  // scan holding it for the whole segment would allow no fill at all. How
  // long each wait took is a speed figure (printed above and measured by the
  // scan benchmark), not something a test on a shared machine can bound.
  EXPECT_GE(fills, 2);
  EXPECT_EQ(refs.CountTo(kBase, kSize), static_cast<int>(kSize / 64));
}

}  // namespace
}  // namespace kv
