// The previous and next result from an address: the nearest line of another
// address in key order (the last line of the address below, the first line
// of the address above), never a line at the address itself.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "scans/b_result_diza.h"

namespace kv {
namespace {

constexpr std::uint32_t Line(std::uint32_t group, std::uint32_t rest) { return (group << 28) | rest; }

constexpr DIZA_POS kComment1000{0x1000, Line(1, 0)};
constexpr DIZA_POS kBody1000{0x1000, Line(12, 0x01000000)};
constexpr DIZA_POS kBody2000{0x2000, Line(13, 0)};
constexpr DIZA_POS kOnline3000{0x3000, Line(15, 1)};

struct StepCase {
  Address from;
  DIZA_POS before;
  DIZA_POS after;
};

TEST(ResultStepTest, BeforeAndAfterAnAddress) {
  BResultDiza list;
  // Added out of order, as a find running upward would.
  for (const DIZA_POS& p : {kOnline3000, kBody2000, kBody1000, kComment1000}) list.AddResult(p, u"x", -1, -1);
  const std::vector<StepCase> cases = {
      {0x0FFF, kEmptyPosition, kComment1000},
      {0x1000, kEmptyPosition, kBody2000},
      {0x1001, kBody1000, kBody2000},
      {0x2000, kBody1000, kOnline3000},
      {0x3000, kBody2000, kEmptyPosition},
      {std::numeric_limits<Address>::max(), kOnline3000, kEmptyPosition},
      {kNoAddress, kEmptyPosition, kComment1000},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(list.ResultBefore(c.from), c.before);
    EXPECT_EQ(list.ResultAfter(c.from), c.after);
  }
}

TEST(ResultStepTest, AnEmptyListHasNothingEitherWay) {
  BResultDiza list;
  EXPECT_TRUE(list.ResultBefore(0x1000).IsEmpty());
  EXPECT_TRUE(list.ResultAfter(0x1000).IsEmpty());
  list.AddBytes(0x1000, 4, u"90 90 90 90");
  list.ClearResults();
  EXPECT_TRUE(list.ResultAfter(0).IsEmpty());
}

}  // namespace
}  // namespace kv
