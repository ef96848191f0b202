// The names pane's filter over a library-sized name store: the full rebuild
// (the first character typed, or a collection that changed) and the narrowing
// of the next characters, over 300 000 names the way the reference scan
// names functions ("fn_" and the address), with every fifth a user's name.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document/global_name.h"
#include "session/list_rows.h"

namespace {

constexpr int kNames = 300000;

const kv::GlobalName& Names() {
  static const std::unique_ptr<kv::GlobalName> names = [] {
    auto store = std::make_unique<kv::GlobalName>(kNames);
    for (int i = 0; i < kNames; ++i) {
      const std::string text = (i % 5 == 0 ? "UserFunction_" : "fn_") + std::to_string(0x401000 + i * 16);
      const std::u16string wide(text.begin(), text.end());
      store->AddName(0x401000 + i * 16, wide.c_str(), i % 5 == 0 ? kv::kNameKindUser : kv::kNameKindFunction);
    }
    return store;
  }();
  return *names;
}

void BM_FilterFullRebuild(benchmark::State& state) {
  const kv::GlobalName& names = Names();
  for (auto _ : state) {
    kv::ListRows rows;
    rows.SetFilter(u"4c1");
    benchmark::DoNotOptimize(kv::RebuildNameRows(rows, names, kv::NameOrder::kAddress));
    benchmark::DoNotOptimize(rows.Matches().data());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_FilterFullRebuild)->Unit(benchmark::kMillisecond);

void BM_FilterTypedOn(benchmark::State& state) {
  const kv::GlobalName& names = Names();
  for (auto _ : state) {
    kv::ListRows rows;
    for (const char16_t* typed : {u"u", u"us", u"use", u"user", u"userf"}) {
      rows.SetFilter(typed);
      kv::RebuildNameRows(rows, names, kv::NameOrder::kText);
    }
    benchmark::DoNotOptimize(rows.Matches().data());
  }
}
BENCHMARK(BM_FilterTypedOn)->Unit(benchmark::kMillisecond);

}  // namespace
