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
#include "support/idle_document.h"

namespace kv {
namespace {

constexpr std::int64_t kSegmentSize = 100ll << 20;
constexpr Address kBase = 0x400000;
constexpr int kPositions = 10000;
constexpr int kRows = 60;

// The 100 MB file, its document with one code segment, and the random
// addresses; made once for all benchmarks, the file removed at exit.
class BigCode {
 public:
  BigCode() : file_((std::filesystem::temp_directory_path() / "korvane-listing-bench-XXXXXX").string()) {
    if (!file_.Ok()) return;
    std::mt19937_64 rng(20240607);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::int64_t done = 0; done < kSegmentSize && file_.Ok(); done += 1 << 20) {
      for (std::uint64_t& word : chunk) word = rng();
      file_.Append(chunk.data(), 1 << 20);
    }
    file_.Close();
    if (!file_.Ok()) return;

    document_ = FileDocument::Create(&window_, test_support::IdleServices());
    if (!test_support::StartIdleDocument(*document_, file_.Path(), parser_, 32) ||
        !document_->AddSegment(32, kBase, 0, kSegmentSize, kSegmentSize)) {
      document_.reset();
      return;
    }
    std::mt19937_64 pick(7);
    for (int i = 0; i < kPositions; ++i) {
      addresses_.push_back(kBase + static_cast<Address>(pick() % static_cast<std::uint64_t>(kSegmentSize)));
    }
  }
  ~BigCode() { document_.reset(); }

  FileDocument* Document() const { return document_.get(); }
  Address AddressAt(std::int64_t i) const { return addresses_[static_cast<std::size_t>(i % kPositions)]; }

 private:
  test_support::TempFile file_;
  test_support::IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  std::vector<Address> addresses_;
};

BigCode& Fixture() {
  static BigCode fixture;
  return fixture;
}

// Times each iteration of body(i) and reports the median and the 99th
// percentile in microseconds.
template <class Body>
void RunTimed(benchmark::State& state, Body body) {
  FileDocument* document = Fixture().Document();
  if (document == nullptr) {
    state.SkipWithError("could not make the 100 MB document");
    return;
  }
  std::vector<double> micros;
  micros.reserve(kPositions);
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body(*document, Fixture().AddressAt(i++));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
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
