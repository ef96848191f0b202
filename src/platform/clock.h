// The process clock: milliseconds on a monotonic clock, for durations only.
#pragma once

#include <chrono>
#include <cstdint>

namespace kv {

inline std::uint32_t ProcessClockMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kv
