// The reference list with held-back insertions must read exactly like a
// sorted set of pairs whatever the order of additions and removals: pairs
// in order, out of order, repeated, enough of them to force merges, ranges
// taken out and single pairs removed in place or by a rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "scans/refer_index.h"

namespace kv {
namespace {

std::vector<_REFER_PAIR> Contents(const ReferIndex& index) {
  const ReferList& list = index.Sorted();
  std::vector<_REFER_PAIR> pairs;
  for (int i = 0; i < list.Count(); ++i) pairs.push_back(list.At(i));
  return pairs;
}

TEST(ReferIndexTest, ReadsLikeASortedSetUnderRandomWork) {
  for (std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 random(seed);
    ReferIndex index;
    std::set<_REFER_PAIR> model;
    Address cursor = 0;
    for (int step = 0; step < 120000; ++step) {
      const unsigned action = random() % 1000;
      if (action < 600) {  // the scan's order: rising sources
        cursor += static_cast<Address>(random() % 4);
        const _REFER_PAIR pair{cursor, static_cast<Address>(random() % 5000)};
        index.Add(pair);
        model.insert(pair);
      } else if (action < 995) {  // anywhere, with repeats
        const _REFER_PAIR pair{static_cast<Address>(random() % 200000), static_cast<Address>(random() % 50)};
        index.Add(pair);
        model.insert(pair);
      } else if (action < 998) {  // a range taken out
        const Address start = static_cast<Address>(random() % 200000);
        const Address end = start + static_cast<Address>(random() % 3000);
        std::vector<_REFER_PAIR> taken;
        index.TakeRange(start, end, &taken);
        const auto from = model.lower_bound({start, INT64_MIN});
        const auto to = model.lower_bound({end, INT64_MIN});
        ASSERT_EQ(taken, std::vector<_REFER_PAIR>(from, to));
        model.erase(from, to);
      } else {  // single pairs removed, few (in place) or many (rebuild)
        std::vector<_REFER_PAIR> removed;
        const std::size_t count = random() % 2 == 0 ? 3 : 40;
        for (std::size_t i = 0; i < count && !model.empty(); ++i) {
          auto it = model.lower_bound({static_cast<Address>(random() % 200000), 0});
          if (it == model.end()) continue;
          removed.push_back(*it);
          model.erase(it);
        }
        removed.push_back({-5, -5});  // absent: ignored
        std::sort(removed.begin(), removed.end());
        index.RemoveEach(removed);
      }
      if (step % 30000 == 0) index.ReleaseSpare();
      if (step % 20000 == 0) {
        ASSERT_EQ(Contents(index), std::vector<_REFER_PAIR>(model.begin(), model.end()));
      }
    }
    EXPECT_EQ(Contents(index), std::vector<_REFER_PAIR>(model.begin(), model.end()));
  }
}

TEST(ReferIndexTest, AMergeInFlightLeavesTheListAloneAndKeepsLaterPairs) {
  ReferIndex index;
  std::set<_REFER_PAIR> model;
  std::mt19937_64 random(3);
  auto add = [&](Address first) {
    const _REFER_PAIR pair{first, static_cast<Address>(random() % 1000)};
    index.Add(pair);
    model.insert(pair);
  };
  for (int i = 0; i < 5000; ++i) add(static_cast<Address>(random() % 100000));
  const std::vector<_REFER_PAIR> before = Contents(index);
  for (int i = 0; i < 3000; ++i) add(static_cast<Address>(random() % 100000));

  ReferIndex::PairBuffer batch;
  std::unique_ptr<ReferList> spare;
  index.TakePending(&batch, &spare);
  EXPECT_EQ(batch.Size() > 0, true);
  // In flight: every addition waits, even one that would extend the list.
  const Address end = before.back().first + 1;
  add(end + 10);
  add(5);
  const std::int32_t merged = index.Merged().Count();
  EXPECT_EQ(merged, static_cast<std::int32_t>(before.size()));
  std::unique_ptr<ReferList> result = index.MergeTaken(batch, std::move(spare));
  EXPECT_EQ(index.Merged().Count(), merged);
  index.Install(std::move(result));
  EXPECT_EQ(Contents(index), std::vector<_REFER_PAIR>(model.begin(), model.end()));
}

TEST(ReferIndexTest, AMergeDropsRangesOfTheMergedPairsOnly) {
  // A drop asked for during a scan applies to what was merged then; the
  // batch holds pairs added after it and keeps them.
  for (const bool bySecond : {false, true}) {
    SCOPED_TRACE(bySecond);
    ReferIndex index;
    for (Address a = 1; a <= 4; ++a) index.Add(bySecond ? _REFER_PAIR{10 - a, a} : _REFER_PAIR{a, 10 - a});
    (void)index.Sorted();
    index.HoldAppends();
    const _REFER_PAIR later = bySecond ? _REFER_PAIR{20, 2} : _REFER_PAIR{2, 20};
    index.Add(later);
    EXPECT_EQ(index.Merged().Count(), 4);  // held back although it is the last
    ReferIndex::PairBuffer batch;
    std::unique_ptr<ReferList> spare;
    index.TakePending(&batch, &spare);
    const std::vector<std::pair<Address, Address>> ranges = {{2, 4}};
    index.Install(index.MergeTaken(batch, std::move(spare), &ranges, bySecond));
    std::vector<_REFER_PAIR> expected =
        bySecond ? std::vector<_REFER_PAIR>{{6, 4}, {9, 1}, {20, 2}} : std::vector<_REFER_PAIR>{{1, 9}, {2, 20}, {4, 6}};
    EXPECT_EQ(Contents(index), expected);
  }
}

TEST(ReferIndexTest, AdditionsNeverMergeAndReadsOfMergedPairsNeverSort) {
  ReferIndex index;
  index.Add({100, 1});
  for (Address a = 99; a > 0; --a) index.Add({a, 1});
  // Held back: only the pair that extended the list is merged.
  EXPECT_EQ(index.Merged().Count(), 1);
  EXPECT_FALSE(index.WantsMerge());
  EXPECT_EQ(index.Sorted().Count(), 100);
  EXPECT_EQ(index.Merged().Count(), 100);
}

TEST(ReferIndexTest, TakeRangeAndRemoveEachFilterThePendingPairs) {
  ReferIndex index;
  for (Address a = 0; a < 100; a += 2) index.Add({a, 7});
  for (Address a = 99; a > 0; a -= 2) index.Add({a, 7});  // pending
  index.Add({51, 7});                                    // pending, a repeat
  std::vector<_REFER_PAIR> taken;
  index.TakeRange(40, 60, &taken);
  std::vector<_REFER_PAIR> expected;
  for (Address a = 40; a < 60; ++a) expected.push_back({a, 7});
  EXPECT_EQ(taken, expected);
  index.RemoveEach({{1, 7}, {2, 7}});
  const ReferList& list = index.Sorted();
  EXPECT_EQ(list.Count(), 100 - 20 - 2);
  EXPECT_EQ(list.At(0), (_REFER_PAIR{0, 7}));
  EXPECT_EQ(list.At(1), (_REFER_PAIR{3, 7}));
}

// The memory the next appends write is made ready before they run (under
// the owner's lock they must not fault in fresh pages): every slot they fill,
// in the list or in the pending buffer, lies in a range that PrepareAppends
// handed out, also when the appends cross into the list's next chunk.
TEST(ReferIndexTest, PreparedRangesCoverEverySlotTheNextAppendsWrite) {
  const auto inRanges = [](const void* slot, const std::vector<std::pair<void*, std::size_t>>& ranges) {
    const auto* at = static_cast<const char*>(slot);
    return std::any_of(ranges.begin(), ranges.end(), [at](const std::pair<void*, std::size_t>& range) {
      const auto* begin = static_cast<const char*>(range.first);
      return at >= begin && at + sizeof(_REFER_PAIR) <= begin + range.second;
    });
  };
  for (const int before : {0, kReferListChunk - 10, kReferListChunk, 2 * kReferListChunk - 1}) {
    SCOPED_TRACE(before);
    ReferIndex index;
    for (int i = 0; i < before; ++i) index.Add({static_cast<Address>(i), 0});
    constexpr std::size_t kAppends = 100;
    std::vector<std::pair<void*, std::size_t>> ranges;
    index.PrepareAppends(kAppends, &ranges);
    const int capacity = index.Merged().Capacity();
    for (std::size_t k = 0; k < kAppends; ++k) index.Add({static_cast<Address>(before + static_cast<int>(k)), 0});
    EXPECT_EQ(index.Merged().Capacity(), capacity) << "a chunk was made by the appends themselves";
    const ReferList& list = index.Merged();
    ASSERT_EQ(list.Count(), before + static_cast<int>(kAppends));
    for (int i = before; i < list.Count(); ++i) ASSERT_TRUE(inRanges(&list.At(i), ranges)) << "slot " << i;
  }
}

}  // namespace
}  // namespace kv
