// Duration texts at the borders of each form, and the meter's Start/Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "foundation/timemeter.h"

namespace kv {
namespace {

// Each case sits on a border between text forms. 4999 ms still shows milliseconds as "4.999s",
// while 5000 drops them to "5s". 59999 truncates to "59s" instead of rounding up. 60000 switches
// to minutes with two-digit seconds, and 3600000 adds hours. UINT32_MAX, 4294967295 ms, truncates
// to 4294967 s = 1193 h 2 m 47 s, the longest text.
TEST(HTimemeter, DurationTexts) {
  struct Case {
    std::uint32_t ms;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"0s"},           {1, u"0.001s"},          {4321, u"4.321s"},        {4999, u"4.999s"},
      {5000, u"5s"},        {59999, u"59s"},         {60000, u"1m 00s"},       {61000, u"1m 01s"},
      {3599999, u"59m 59s"}, {3600000, u"1h 00m 00s"}, {3723000, u"1h 02m 03s"}, {3723999, u"1h 02m 03s"},
      {UINT32_MAX, u"1193h 02m 47s"},
  };
  for (const Case& c : cases) {
    // The buffer holds exactly kTextUnits units, so the UINT32_MAX case checks that the longest
    // text and its terminator fit.
    char16_t out[HTimemeter::kTextUnits];
    const int n = HTimemeter::DurationText(c.ms, out);
    EXPECT_EQ(std::u16string(out), c.text) << c.ms;
    EXPECT_EQ(n, static_cast<int>(std::u16string(c.text).size()));
  }
}

TEST(HTimemeter, StartStopMeasuresElapsedTime) {
  HTimemeter meter;
  EXPECT_EQ(std::u16string(meter.Text()), u"0s");
  meter.Stop();  // without Start: nothing changes
  EXPECT_EQ(meter.ElapsedMs(), 0u);
  meter.Start();
  EXPECT_TRUE(meter.Running());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  meter.Stop();
  EXPECT_FALSE(meter.Running());
  EXPECT_GE(meter.ElapsedMs(), 25u);
  EXPECT_LT(meter.ElapsedMs(), 5000u);
  const std::u16string text = meter.Text();
  // Under five seconds the text has the seconds.milliseconds form.
  EXPECT_EQ(text.size(), 6u);
  EXPECT_EQ(text[1], u'.');
  meter.SetElapsedMs(61000);
  EXPECT_EQ(std::u16string(meter.Text()), u"1m 01s");
}

}  // namespace
}  // namespace kv
