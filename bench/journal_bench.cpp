// What the markup journal costs the parse run and the scans: the writes they
// make - region records in ascending order and names of the reference scan's
// kind - on a worker thread, without a listener and with a document's state
// keeper listening (which, off its own thread, only marks the state stale).
// The two must run at the same speed within noise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "listing/diza.h"
#include "state/state_fixture.h"

namespace {

using namespace kv;
using namespace kv::state_test;

constexpr std::int32_t kRegions = 1'000'000;
constexpr std::int32_t kNames = 200'000;
constexpr Address kBase = 0x10000000;

void BigParse(FileDocument& document) {
  document.AddSegment(32, kBase, 0, 0x10000, std::int64_t{kRegions} * 16 + 0x1000);
}

void Writes(FileDocument& document, std::uint32_t round) {
  DizaTable* table = DizaTable::Of(document);
  // Every record changes each round, so every write is a reported change.
  const std::uint32_t a = (round & 1) != 0 ? DizaDataRecord(2, 4, false) : DizaCodeRecord(32);
  const std::uint32_t b = (round & 1) != 0 ? DizaCodeRecord(32) : DizaDataRecord(2, 4, false);
  for (std::int32_t i = 0; i < kRegions; ++i) {
    LockGuard markup(document.MarkupLock());
    table->Put(kBase + std::int64_t{i} * 16, (i & 1) != 0 ? a : b);
  }
  document.Names().Clear();
  char16_t text[16];
  for (std::int32_t i = 0; i < kNames; ++i) {
    const Address address = kBase + std::int64_t{i} * 80;
    char ascii[16];
    std::snprintf(ascii, sizeof ascii, "sub_%08llX", static_cast<unsigned long long>(address));
    for (int k = 0; k < 13; ++k) text[k] = static_cast<char16_t>(ascii[k]);
    document.Names().AddName(address, text, kNameKindFunction);
  }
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
