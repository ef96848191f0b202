// The back history ring: recording (equal positions once, the oldest falling
// off, the read index back to the front) and go-back wrapping round.
#include <gtest/gtest.h>

#include <vector>

#include "document/position_history.h"

namespace kv {
namespace {

constexpr std::uint32_t kBody = 0xC1000000;  // a 32-bit code line
constexpr std::uint32_t kName = 0x20000000;  // the first name line

// A step: record a position (address >= 0) or go back (address -1, then
// `back` is the address expected, -1 for none).
struct Step {
  Address address;
  std::uint32_t line;
  Address back;
};

struct HistoryCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Address> ring;  // entries after the steps, most recent first
  std::int32_t readIndex;
};

Step Jump(Address address, std::uint32_t line = kBody) { return {address, line, kNoAddress}; }
Step Back(Address expected) { return {kNoAddress, 0, expected}; }

TEST(PositionHistoryTest, RecordsAndGoesBackAsARing) {
  const std::vector<HistoryCase> cases = {
      {"an empty history gives nothing back", {Back(-1), Back(-1)}, {}, 0},
      {"two jumps from one position add one entry", {Jump(0x10), Jump(0x10)}, {0x10}, 0},
      {"the same address on another line is another position",
       {Jump(0x10), Jump(0x10, kName)}, {0x10, 0x10}, 0},
      {"go back wraps after the last stored entry",
       {Jump(1), Jump(2), Jump(3), Back(3), Back(2), Back(1), Back(3)}, {3, 2, 1}, 1},
      {"one entry comes back each time", {Jump(7), Back(7), Back(7)}, {7}, 0},
      {"a new jump sends the read index to the front",
       {Jump(1), Jump(2), Back(2), Back(1), Jump(3), Back(3)}, {3, 2, 1}, 1},
      {"an equal position leaves the read index where it is",
       {Jump(1), Jump(2), Back(2), Jump(1), Back(1)}, {2, 1}, 0},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PositionHistory history;
    for (const Step& step : c.steps) {
      if (step.address >= 0) {
        history.Record(DIZA_POS{step.address, step.line});
      } else {
        EXPECT_EQ(history.GoBack().address, step.back);
      }
    }
    std::vector<Address> ring;
    for (std::int32_t i = 0; i < history.Count(); ++i) ring.push_back(history.At(i).address);
    EXPECT_EQ(ring, c.ring);
    EXPECT_EQ(history.ReadIndex(), c.readIndex);
  }
}

TEST(PositionHistoryTest, AFullRingDropsTheOldestAndWrapsOverSixteen) {
  PositionHistory history;
  for (Address a = 1; a <= 17; ++a) EXPECT_TRUE(history.Record(DIZA_POS{a, kBody}));
  ASSERT_EQ(history.Count(), PositionHistory::kCapacity);
  EXPECT_EQ(history.IndexOf(DIZA_POS{1, kBody}), -1);
  // The entry that fell off can be recorded again; it goes in front.
  EXPECT_TRUE(history.Record(DIZA_POS{1, kBody}));
  EXPECT_EQ(history.At(0).address, 1);
  EXPECT_EQ(history.At(15).address, 3);
  // Sixteen go-backs visit every entry once, the seventeenth the newest again.
  std::vector<Address> seen;
  for (int i = 0; i < PositionHistory::kCapacity + 1; ++i) seen.push_back(history.GoBack().address);
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen[1], 17);
  EXPECT_EQ(seen[15], 3);
  EXPECT_EQ(seen.back(), 1);
  // An empty position is never recorded.
  EXPECT_FALSE(history.Record(kEmptyPosition));
  history.Clear();
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(history.GoBack().IsEmpty());
}

}  // namespace
}  // namespace kv
