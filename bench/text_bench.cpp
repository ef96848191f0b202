// Address and number text as the listing makes them on every repaint. The
// program counts heap allocations (global operator new) and reports them per
// iteration: the formatting loops must show 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/address_text.h"
#include "foundation/number_text.h"
#include "foundation/strings.h"

namespace {
std::atomic<std::int64_t> g_allocations{0};
}  // namespace

// The replacement pair below is matched (malloc/free); GCC cannot see that
// through the replaced operator new and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs body for every iteration and reports allocations per iteration.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  const std::int64_t before = g_allocations.load();
  std::uint64_t i = 0;
  for (auto _ : state) body(i++);
  const std::int64_t allocations = g_allocations.load() - before;
  state.counters["allocs_per_iter"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations());
}

void BM_AddressText(benchmark::State& state) {
  kv::AddressText text(static_cast<int>(state.range(0)));
  Measure(state, [&](std::uint64_t i) {
    benchmark::DoNotOptimize(text.Format(static_cast<kv::Address>(0x140001000 + i * 7)));
  });
}
BENCHMARK(BM_AddressText)->Arg(8)->Arg(11)->Arg(17);

void BM_NumberText(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const bool decimal = state.range(1) != 0;
  kv::NumberText text(decimal, true, true);
  Measure(state, [&](std::uint64_t i) {
    benchmark::DoNotOptimize(text.Format(i * 0x9E3779B97F4A7C15ull, size));
  });
}
BENCHMARK(BM_NumberText)->ArgsProduct({{1, 2, 4, 8}, {0, 1}});

void BM_NumberTextBigEndianBytes(benchmark::State& state) {
  unsigned char bytes[4096];
  for (int i = 0; i < 4096; ++i) bytes[i] = static_cast<unsigned char>(i * 37);
  kv::NumberText text;
  Measure(state, [&](std::uint64_t i) {
    benchmark::DoNotOptimize(text.FormatBytes(bytes + (i & 4087), 8, true));
  });
}
BENCHMARK(BM_NumberTextBigEndianBytes);

void BM_AdaptiveHex(benchmark::State& state) {
  char16_t out[kv::kAdaptiveHexUnits];
  Measure(state, [&](std::uint64_t i) {
    benchmark::DoNotOptimize(kv::AdaptiveHex(out, i * 0x10001, 0));
  });
}
BENCHMARK(BM_AdaptiveHex);

// The general printf engine into a fixed buffer, for comparison.
int FormatFixed(char16_t* out, int capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = kv::FormatInto(out, capacity, format, args);
  va_end(args);
  return n;
}

void BM_FormatIntoAddress(benchmark::State& state) {
  char16_t out[32];
  Measure(state, [&](std::uint64_t i) {
    const std::uint64_t a = 0x140001000 + i * 7;
    benchmark::DoNotOptimize(FormatFixed(out, 32, u"%*.*X`%08X", 2, 2, static_cast<unsigned>(a >> 32),
                                         static_cast<unsigned>(a)));
  });
}
BENCHMARK(BM_FormatIntoAddress);

// A control that does allocate (a StringW per line), showing that the
// counter sees allocations.
void BM_StringWFormatControl(benchmark::State& state) {
  Measure(state, [&](std::uint64_t i) {
    kv::StringW s;
    s.Format(u"Address %08X not found in segment %s", static_cast<unsigned>(i), u"CODE");
    benchmark::DoNotOptimize(s.data());
  });
}
BENCHMARK(BM_StringWFormatControl);

}  // namespace
