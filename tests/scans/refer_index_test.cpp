// The reference list with held-back insertions must read exactly like a
// sorted set of pairs whatever the order of additions and removals: pairs
// in order, out of order, repeated, enough of them to force merges, ranges
// taken out and single pairs removed in place or by a rebuild.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace kv
