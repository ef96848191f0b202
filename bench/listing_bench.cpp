// Listing walk benchmarks over a 100 MB code segment made code end to end
// (one code region from its first byte to its last).
//
//   PageFill        a 60-row page at 10,000 random addresses: SetAddress, then
//                   Next for each further row (61 positions: the rows and the
//                   next page's top), with the walker holding the markup lock
//   WalkPageFill    the same through WalkPage::Fill (top set to the address)
//   PageBack        SetAddress, then 60 Prev steps (scrolling up a page)
//   LineStart       the line start of a random address: SyncToInstruction
//                   from at most 241 bytes back
//
// Each benchmark times every iteration on its own and reports the median and
// the 99th percentile in microseconds (median_us, p99_us) beside Google
// Benchmark's mean. The bytes are pseudo-random with a fixed seed, so every
// run decodes the same instructions; a page fill decodes about 60 of them
// and one line start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "listing/diza_walk.h"
#include "listing/walk_page.h"
#include "big_code_document.h"

namespace kv {
namespace {

constexpr std::int64_t kSegmentSize = 100ll << 20;
constexpr int kPositions = bench_support::kBigCodePositions;
constexpr int kRows = 60;

// The 100 MB document, made once for all benchmarks.
bench_support::BigCodeDocument& Fixture() {
  static bench_support::BigCodeDocument fixture("listing-bench", kSegmentSize, 32);
  return fixture;
}

template <class Body>
void RunTimed(benchmark::State& state, Body body) {
  bench_support::RunTimed(state, Fixture().Document(), "could not make the 100 MB document",
                          [&body](FileDocument& document, std::int64_t i) { body(document, Fixture().AddressAt(i)); });
}

void BM_PageFill(benchmark::State& state) {
  DIZA_POS rows[kRows + 1];
  RunTimed(state, [&rows](FileDocument& document, Address address) {
    DizaWalk walk(document);
    walk.SetAddress(address);
    rows[0] = walk.Position();
    for (int row = 1; row <= kRows; ++row) {
      walk.Next();
      rows[row] = walk.Position();
    }
    benchmark::DoNotOptimize(rows);
  });
}
BENCHMARK(BM_PageFill)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_WalkPageFill(benchmark::State& state) {
  WalkPage page;
  RunTimed(state, [&page](FileDocument& document, Address address) {
    page.SetTop(DIZA_POS{address, DizaCodeRecord(32)});
    page.Fill(document, kRows);
    benchmark::DoNotOptimize(page.NextPage());
  });
}
BENCHMARK(BM_WalkPageFill)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_PageBack(benchmark::State& state) {
  RunTimed(state, [](FileDocument& document, Address address) {
    DizaWalk walk(document);
    walk.SetAddress(address);
    benchmark::DoNotOptimize(walk.Up(kRows));
  });
}
BENCHMARK(BM_PageBack)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_LineStart(benchmark::State& state) {
  RunTimed(state, [](FileDocument& document, Address address) {
    LockGuard markup(document.MarkupLock());
    benchmark::DoNotOptimize(DizaTable::Of(document)->LineStart(address));
  });
}
BENCHMARK(BM_LineStart)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
