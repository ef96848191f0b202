// HTimemeter: elapsed milliseconds of an activity and the duration text of
// every "finished in %s" line.
//
// Start stores the process clock; Stop stores the time since Start as the
// elapsed milliseconds and stops the meter (a Stop without a Start changes
// nothing). The duration text of ms milliseconds, with h = ms / 3600000,
// m = ms / 60000 - 60h, s = ms / 1000 - 60 * (ms / 60000):
//   "0s" for 0; "%dh %02dm %02ds" when h > 0; else "%dm %02ds" when m > 0;
//   else "%d.%03ds" (seconds, milliseconds) when s < 5; else "%ds".
// The text goes into the meter's own buffer of 32 units; nothing allocates.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

class HTimemeter {
 public:
  static constexpr int kTextUnits = 32;

  void Start();
  void Stop();
  bool Running() const { return running_; }
  std::uint32_t ElapsedMs() const { return elapsed_; }
  void SetElapsedMs(std::uint32_t ms) { elapsed_ = ms; }

  // The duration text of the elapsed time.
  const char16_t* Text();

  // Writes the duration text of ms and a terminator into out (kTextUnits
  // units); returns its length.
  static int DurationText(std::uint32_t ms, char16_t* out);

 private:
  std::uint32_t start_ = 0;
  std::uint32_t elapsed_ = 0;
  bool running_ = false;
  char16_t text_[kTextUnits] = {};
};

}  // namespace kv
