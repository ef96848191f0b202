// libFuzzer target over the whole open of a file, as korvane-cli and the
// window open one: the input is the file. The session loads the shipped ELF,
// PE and MZ scripts once; each input is written to a fresh file, probed, and
// opened by the first parser that knows it (the internal parser when none
// does) with the reference scan and all three string scans, and the target
// waits until the parse run and both scans have ended.
//
// A fault is a crash or sanitizer report, an error of a script that escaped
// it or that its own guard caught (a log line naming a .lua position or the
// "parsing stopped" of the guards), or an open that takes too long: more than
// kBaseSeconds plus kSecondsPerMegabyte of processor time over all threads.
// A true hang is left to libFuzzer's -timeout.
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_session.h"

namespace {

// The budget is for the instrumented build, which runs a few times slower
// than the program.
constexpr double kBaseSeconds = 3.0;
constexpr double kSecondsPerMegabyte = 6.0;

std::unique_ptr<kv::fuzz::FuzzSession> session;

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  session = std::make_unique<kv::fuzz::FuzzSession>(KORVANE_FUZZ_PARSERS);
  for (const char* title : {"ELF", "PE", "MZ"}) {
    if (!session->HasParser(title)) {
      std::fprintf(stderr, "format_fuzz: the %s parser did not load from %s\n", title, KORVANE_FUZZ_PARSERS);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const double start = ProcessSeconds();
  const kv::fuzz::OpenOutcome outcome = session->Open(data, size);
  const double spent = ProcessSeconds() - start;
  const double budget = kBaseSeconds + kSecondsPerMegabyte * static_cast<double>(size) / (1 << 20);
  if (spent > budget) {
    std::fprintf(stderr, "format_fuzz: the open of %zu bytes took %.2f s of processor time (budget %.2f s)\n", size,
                 spent, budget);
    std::abort();
  }
  if (!outcome.fault.empty()) {
    std::fprintf(stderr, "format_fuzz: %s\n", outcome.fault.c_str());
    std::abort();
  }
  return 0;
}
