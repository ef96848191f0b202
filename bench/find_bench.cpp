// Hex find speed: a 4-byte pattern with one wildcard over a 1 GB buffer,
// against memmem for the same bytes without the wildcard, in the same run.
//
// The find runs as the hex find thread runs it: 2 MB chunks that overlap by
// the pattern length - 1, every match of a chunk reported. Two buffers: bytes
// of a large shared library repeated to 1 GB (machine code: the pattern's
// bytes are common) and pseudo-random bytes. Each benchmark reports bytes per
// second (CPU time); the "ratio" counter of BM_HexFindVsMemmem is the find's bytes per
// second over memmem's, measured alternately on the same buffer in thread CPU time.
#include <benchmark/benchmark.h>
#include <string.h>

#include <time.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <fstream>
#include <vector>

#include "scans/find_byte_matcher.h"
#include "scans/hex_pattern.h"

namespace {

constexpr std::int64_t kBufferSize = std::int64_t{1} << 30;
constexpr std::int64_t kChunk = 0x200000;

// The pattern: a call with a small positive displacement, "E8 ?? 00 00";
// memmem looks for "E8 10 00 00".
const std::uint8_t kNeedle[4] = {0xE8, 0x10, 0x00, 0x00};

const std::vector<std::uint8_t>& Buffer(int kind) {
  static std::vector<std::uint8_t> buffers[2];
  std::vector<std::uint8_t>& buffer = buffers[kind];
  if (!buffer.empty()) return buffer;
  buffer.resize(static_cast<std::size_t>(kBufferSize));
  std::vector<char> library;
  if (kind == 0) {
    std::ifstream in("/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1", std::ios::binary);
    library.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!library.empty()) {
    for (std::size_t at = 0; at < buffer.size(); at += library.size()) {
      std::memcpy(buffer.data() + at, library.data(), std::min(library.size(), buffer.size() - at));
    }
  } else {
    std::uint64_t x = 0x9E3779B97F4A7C15u;
    for (std::size_t at = 0; at < buffer.size(); at += 8) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      std::memcpy(buffer.data() + at, &x, 8);
    }
  }
  return buffer;
}

kv::FindByteMatcher Matcher() {
  kv::HexPattern pattern;
  kv::CompileHexPattern(u"E8 ?? 00 00", &pattern);
  kv::FindByteMatcher matcher;
  matcher.Prepare(pattern, true, false);
  return matcher;
}

std::int64_t FindAll(const kv::FindByteMatcher& matcher, const std::vector<std::uint8_t>& buffer) {
  std::int64_t found = 0;
  const std::int64_t overlap = matcher.Length() - 1;
  for (std::int64_t start = 0; start < kBufferSize;) {
    const std::int64_t size = std::min(kChunk, kBufferSize - start);
    const std::uint8_t* chunk = buffer.data() + start;
    for (std::int64_t p = matcher.FindDown(chunk, size, 0); p >= 0; p = matcher.FindDown(chunk, size, p + 1)) ++found;
    if (start + size >= kBufferSize) break;
    start += size - overlap;
  }
  return found;
}

std::int64_t MemmemAll(const std::vector<std::uint8_t>& buffer) {
  std::int64_t found = 0;
  const auto* data = buffer.data();
  const auto* end = data + buffer.size();
  while (const void* hit = memmem(data, static_cast<std::size_t>(end - data), kNeedle, sizeof kNeedle)) {
    ++found;
    data = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return found;
}

void BM_HexFind(benchmark::State& state) {
  const auto& buffer = Buffer(static_cast<int>(state.range(0)));
  kv::FindByteMatcher matcher = Matcher();
  if (state.range(1) != 0) matcher.SetStrategy(static_cast<kv::FindByteMatcher::Strategy>(state.range(1)));
  std::int64_t found = 0;
  for (auto _ : state) {
    found = FindAll(matcher, buffer);
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(state.iterations() * kBufferSize);
}
// (buffer, strategy): 0 library / 1 random; 0 auto, 1 Horspool, 2 16-byte vectors.
BENCHMARK(BM_HexFind)->Args({0, 0})->Args({0, 1})->Args({0, 2})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_Memmem(benchmark::State& state) {
  const auto& buffer = Buffer(static_cast<int>(state.range(0)));
  std::int64_t found = 0;
  for (auto _ : state) {
    found = MemmemAll(buffer);
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(state.iterations() * kBufferSize);
}
BENCHMARK(BM_Memmem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// CPU time of this thread: the machine may be shared, and both sides are
// measured the same way.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both, alternately, in one benchmark: "ratio" is the find's speed over memmem's.
void BM_HexFindVsMemmem(benchmark::State& state) {
  const auto& buffer = Buffer(static_cast<int>(state.range(0)));
  const kv::FindByteMatcher matcher = Matcher();
  double findSeconds = 0;
  double memmemSeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    benchmark::DoNotOptimize(FindAll(matcher, buffer));
    const double t1 = ThreadSeconds();
    benchmark::DoNotOptimize(MemmemAll(buffer));
    const double t2 = ThreadSeconds();
    findSeconds += t1 - t0;
    memmemSeconds += t2 - t1;
  }
  const double gb = static_cast<double>(state.iterations()) * static_cast<double>(kBufferSize) / 1e9;
  state.counters["find_GBps"] = gb / findSeconds;
  state.counters["memmem_GBps"] = gb / memmemSeconds;
  state.counters["ratio"] = memmemSeconds / findSeconds;
}
BENCHMARK(BM_HexFindVsMemmem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
