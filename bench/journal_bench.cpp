// What the markup journal costs the parse run and the scans: the writes they
// make - region records in ascending order and names of the reference scan's
// kind - on a worker thread, without a listener and with a document's state
// keeper listening (which, off its own thread, only marks the state stale).
// The two must run at the same speed within noise.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "big_markup.h"
#include "state/state_fixture.h"

namespace {

using namespace kv;
using namespace kv::state_test;

constexpr std::int32_t kRegions = 1'000'000;
constexpr std::int32_t kNames = 200'000;

void BigParse(FileDocument& document) { bench_support::AddBigSegment(document, kRegions, 0x10000); }

void Writes(FileDocument& document, std::uint32_t round) {
  bench_support::PutBigRegions(document, kRegions, round);
  bench_support::PutBigNames(document, kNames);
}

void Run(benchmark::State& state, bool listened) {
  test_support::TempFile file("/tmp/kvjournal-bench-XXXXXX", FileBytes());
  TempFolder folder;
  OpenedDocument opened(file.Path(), listened ? folder.Path() + "bench.kvstate" : std::string(), true, BigParse);
  if (listened && (opened.Keeper() == nullptr || !opened.Keeper()->Saving())) {
    state.SkipWithError("the keeper does not listen");
    return;
  }
  std::uint32_t round = 0;
  for (auto _ : state) {
    // The activity's own thread, as the parse run's and the scans' are.
    std::thread worker([&] { Writes(opened.Doc(), round++); });
    worker.join();
  }
  state.counters["writes"] = kRegions + kNames;
}

void BM_MarkupWritesNoListener(benchmark::State& state) { Run(state, false); }
void BM_MarkupWritesKeeperListening(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_MarkupWritesNoListener)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_MarkupWritesKeeperListening)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
