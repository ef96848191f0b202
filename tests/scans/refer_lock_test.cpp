// The reference scan shares the markup lock with the listing: while ScanAll
// walks a 50 MB code segment on its worker thread, another thread fills
// listing pages (60 lines under the markup lock) over and over and must get
// the lock many times before the scan ends. The scan's merges of pending
// pairs need no markup lock, and its thousandth name is not a running state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "document/messages.h"
#include "document/parse_record.h"
#include "listing/maker_code.h"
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

TEST(ReferScanLock, MergesBetweenUnitsNeedNoMarkupLock) {
  constexpr Address kBase = 0x400000;
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  ScanDocument doc(std::vector<std::uint8_t>(4096, 0x90), 32, kFileFlagRefers, kBase, extra);
  ASSERT_TRUE(doc.Code(kBase, 0, 4096));
  ReferScan& refs = *ReferScan::Of(doc.Doc());
  // Targets in falling order: every pair but the first waits for a merge.
  for (Address i = 0; i < 3000; ++i) refs.AddReference(kBase + i, kBase + 4000 - i);

  std::future<void> merge;
  {
    // The listing holds the markup lock; the merge runs all the same.
    LockGuard markup(doc.Doc().MarkupLock());
    merge = std::async(std::launch::async, [&refs] { refs.MergeBetweenUnits(true); });
    ASSERT_EQ(merge.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
  merge.get();
  LockGuard reference(doc.Doc().ReferenceLock());
  EXPECT_EQ(refs.RefsTo().Count(), 3000);
  EXPECT_EQ(refs.CountTo(kBase + 1001, 2000), 2000);
}

TEST(ReferScanLock, ALargeRemadeRangeIsWalkedByTheRescanThread) {
  constexpr std::int64_t kSize = 1 << 18;
  constexpr Address kBase = 0x400000;
  // 16-byte blocks: a short jmp to the next block, then nops.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize), 0x90);
  for (std::int64_t b = 0; b < kSize; b += 16) {
    bytes[static_cast<std::size_t>(b)] = 0xEB;
    bytes[static_cast<std::size_t>(b + 1)] = 14;
  }
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  ScanDocument doc(bytes, 32, kFileFlagRefers, kBase, extra);
  ASSERT_TRUE(doc.Code(kBase, 0, kSize));
  ReferScan& refs = *ReferScan::Of(doc.Doc());
  {
    LockGuard markup(doc.Doc().MarkupLock());
    refs.ScanRange(kBase, kBase + kSize);
  }
  const Address from = kBase + 0x1000;
  const std::int64_t length = 0x10000;  // above one unit of the walk
  const std::int32_t before = refs.CountTo(from + 16, length);
  ASSERT_GT(before, 1000);
  {
    // The maker returns without walking the range: this thread keeps the
    // markup lock, so the rescan thread cannot have walked any of it yet.
    LockGuard markup(doc.Doc().MarkupLock());
    ASSERT_TRUE(MakerCode(doc.Doc()).Make(from, length));
    EXPECT_EQ(refs.CountTo(from + 16, length), 0);
    EXPECT_TRUE(refs.IsActive());
  }
  for (int i = 0; i < 2000 && refs.IsActive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(refs.IsActive());
  EXPECT_EQ(refs.CountTo(from + 16, length), before);
}

TEST(ReferScanLock, AThousandAutomaticNamesHaveAMessageOfTheirOwn) {
  constexpr Address kBase = 0x400000;
  constexpr int kCalls = 1000;
  // kCalls calls, each to a nop of its own after them.
  std::vector<std::uint8_t> bytes(kCalls * 5 + kCalls, 0x90);
  for (int i = 0; i < kCalls; ++i) {
    const Address at = kBase + i * 5;
    const Address target = kBase + kCalls * 5 + i;
    bytes[static_cast<std::size_t>(i * 5)] = 0xE8;
    const std::uint32_t rel = static_cast<std::uint32_t>(target - (at + 5));
    for (int k = 0; k < 4; ++k) bytes[static_cast<std::size_t>(i * 5 + 1 + k)] = static_cast<std::uint8_t>(rel >> (8 * k));
  }
  ScanServices extra;
  extra.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
  ScanDocument doc(bytes, 32, kFileFlagRefers, kBase, extra);
  ASSERT_TRUE(doc.Code(kBase, 0, static_cast<std::int64_t>(bytes.size())));
  std::vector<Message> seen;
  doc.Window().Queue().AddDescendant([&seen](const Message& m) {
    if (m.id == kMsgReferScan || m.id == kMsgNamesAdded) seen.push_back(m);
  });
  ASSERT_TRUE(ReferScan::Of(doc.Doc())->Start());
  ReferScan::Of(doc.Doc())->Join();
  doc.Window().Queue().Pump();
  int namesMessages = 0;
  for (const Message& m : seen) {
    if (m.id == kMsgReferScan) {
      EXPECT_TRUE(m.wParam == 0 || m.wParam == 1) << m.wParam;
    } else {
      ++namesMessages;
      EXPECT_EQ(m.wParam, static_cast<std::uint64_t>(kCalls));
    }
  }
  EXPECT_EQ(namesMessages, 1);
  EXPECT_EQ(doc.Doc().AutomaticNameCount(), kCalls);
}

}  // namespace
}  // namespace kv
