// What the benchmarks of the Qt windows share: the application object on
// the offscreen platform, numbers from the environment, and the count of
// what the stall watch (KORVANE_STALL_LOG) logged while a benchmark ran, with
// the processor time the host took from this machine meanwhile.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/lock.h"
#include "ui/stall_watch.h"

namespace kv::bench {

inline std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}

// The one application of the benchmark program.
inline ui::KorvaneApplication& Application() {
  static int argc = 1;
  static char name[] = "korvane_bench";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: a QApplication torn down among the static objects at
  // exit, after Qt's own globals, crashes the process on its way out.
  static ui::KorvaneApplication* const application = new ui::KorvaneApplication(argc, argv);
  return *application;
}

// The time the machine's processors were taken from this virtual machine
// by its host (the steal column of /proc/stat) from here on. On a shared
// virtual machine a step can take 20 ms of wall time with 2 ms of thread
// time and no switch away from its thread: the processor itself was gone.
// The figure tells such runs apart from the program's own stalls.
class MachineSteal {
 public:
  MachineSteal() : start_(StealTicks()) {}
  void Report(benchmark::State& state) const {
    const std::int64_t now = StealTicks();
    if (start_ < 0 || now < 0) return;
    state.counters["machine_steal_ms"] = static_cast<double>(now - start_) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  // Summed over every processor; -1 when the system does not say.
  static std::int64_t StealTicks() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    std::int64_t field = 0;
    if (!(stat >> cpu) || cpu != "cpu") return -1;
    for (int i = 0; i < 8; ++i) {
      if (!(stat >> field)) return -1;
    }
    return field;
  }
  std::int64_t start_;
};

// The stall log's lines from here on, and what they say at the end.
class StallCount {
 public:
  StallCount() : log_(std::getenv("KORVANE_STALL_LOG")) {
    if (log_ == nullptr) return;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) ++before_;
  }

  // Events logged since, those over 16 ms and the longest, as counters.
  void Report(benchmark::State& state) const {
    if (log_ == nullptr || Application().Watch() == nullptr) return;
    std::ifstream lines(log_);
    double longest = 0;
    std::int64_t over = 0;
    std::int64_t number = 0;
    for (std::string line; std::getline(lines, line);) {
      if (number++ < before_) continue;
      const double ms = std::atof(line.c_str());
      longest = std::max(longest, ms);
      if (ms > 16) ++over;
    }
    state.counters["events_logged"] = static_cast<double>(number - before_);
    state.counters["stalls_over_16ms"] = static_cast<double>(over);
    state.counters["longest_logged_ms"] = longest;
    steal_.Report(state);
  }

 private:
  MachineSteal steal_;
  const char* log_;
  std::int64_t before_ = 0;
};

// The window a benchmark program shares between its benchmarks, made on
// first use. It lives until QtBenchmarkMain closes it: Qt's per-thread state
// (the animation timer of a line edit's clear button among it) is gone by
// the time static objects are destroyed at exit.
inline std::vector<std::function<void()>>& Closers() {
  static std::vector<std::function<void()>> closers;
  return closers;
}

template <typename Window>
Window& SharedWindow() {
  static std::unique_ptr<Window> window;
  if (window == nullptr) {
    Application();
    window = std::make_unique<Window>();
    Closers().push_back([] { window.reset(); });
  }
  return *window;
}

inline int QtBenchmarkMain(int argc, char** argv) {
#ifdef KORVANE_LOCK_STATS
  // In a lock-statistics build: the workers' holds longer than
  // KORVANE_LOCK_REPORT_MS print where they ended (the interface thread's
  // own are not counted).
  lockStatsSkip = true;
  lockStatsReportNs.store(EnvNumber("KORVANE_LOCK_REPORT_MS", 0) * 1000000);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  for (auto& close : Closers()) close();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kv::bench
