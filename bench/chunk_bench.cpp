// Sorted chunk tables at the size of a large document: Add of ascending keys
// (the append path, no search) and Find of random keys, on 10 million 16-byte
// records, with a std::vector + std::lower_bound baseline for Find.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "foundation/chunk.h"

namespace {

// Each record is one address key and one value; the static_assert pins it at 16 bytes, so the
// chunk table and the vector baseline move records of the same size.
struct Record {
  kv::Address address;
  std::int64_t value;
};
static_assert(sizeof(Record) == 16);

using Table = kv::TChunkSortKey<Record, kv::Address>;
// Keys are i * 4 for i below this count, so stored keys run from 0 to 39,999,996 in steps of 4.
constexpr int kRecords = 10'000'000;

// A new table is built inside the timed loop, so each iteration's time includes making and
// destroying the table. The argument is the chunk size passed to the table, here 32768 and 262144.
void BM_AddAscending(benchmark::State& state) {
  const int chunkSize = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Table table(chunkSize);
    for (int i = 0; i < kRecords; ++i) table.Add({static_cast<kv::Address>(i) * 4, i});
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AddAscending)->Arg(32768)->Arg(262144)->Unit(benchmark::kMillisecond);

// The table is built on first call and kept for the process, so BM_Find times only lookups; its
// chunk size matches the larger Add argument.
const Table& SharedTable() {
  static const std::unique_ptr<Table> table = [] {
    auto t = std::make_unique<Table>(262144);
    for (int i = 0; i < kRecords; ++i) t->Add({static_cast<kv::Address>(i) * 4, i});
    return t;
  }();
  return *table;
}

std::vector<kv::Address> RandomKeys(int n) {
  std::mt19937_64 random(42);
  std::vector<kv::Address> keys(static_cast<std::size_t>(n));
  // Half hit a stored key, half fall between two.
  for (auto& k : keys) k = static_cast<kv::Address>(random() % (4ull * kRecords)) & ~kv::Address{1};
  return keys;
}

void BM_Find(benchmark::State& state) {
  const Table& table = SharedTable();
  const std::vector<kv::Address> keys = RandomKeys(1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Find(keys[i]));
    // The mask wraps the index only because the key count, 1 << 16, is a power of two.
    i = (i + 1) & (keys.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Find);

void BM_VectorLowerBoundBaseline(benchmark::State& state) {
  // The baseline fills the same ascending keys once, before its timing loop starts.
  std::vector<Record> records(kRecords);
  for (int i = 0; i < kRecords; ++i) records[static_cast<std::size_t>(i)] = {static_cast<kv::Address>(i) * 4, i};
  const std::vector<kv::Address> keys = RandomKeys(1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = std::lower_bound(records.begin(), records.end(), keys[i],
                               [](const Record& r, kv::Address k) { return r.address < k; });
    benchmark::DoNotOptimize(it);
    i = (i + 1) & (keys.size() - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorLowerBoundBaseline);

}  // namespace
