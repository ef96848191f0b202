// Walks over long virtual tails: a 4 KiB file whose code segment claims a
// terabyte past its file bytes, next to the same file without the claim.
//
//   WholeListing/<tail>   every line of the listing, first to last, with the
//                         walker that does not skip collapses (the walk of
//                         the line find); tail 0 is the file without a claim
//   PageInTail/<tail>     a 60-row page filled from a random address of the
//                         segment, then 60 steps back
//
// Both should cost the same with and without the claimed terabyte: the tail
// is one line to every walk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "document/file_document.h"
#include "listing/diza_walk.h"
#include "support/idle_document.h"

namespace kv {
namespace {

constexpr Address kBase = 0x400000;
constexpr std::int64_t kFileBytes = 0x1000;

// A document over 4 KiB of pseudo-random code whose segment claims tail
// bytes past them.
class TailDocument : public test_support::IdleDocument {
 public:
  explicit TailDocument(std::int64_t tail) : IdleDocument("/tmp/korvane-tail-bench-XXXXXX", Bytes()) {
    Open(test_support::IdleServices(), 32);
    ok_ = Started() && document_->AddSegment(32, kBase, 0, kFileBytes, kFileBytes + tail);
  }
  bool Ok() const { return ok_; }

 private:
  static std::vector<std::uint8_t> Bytes() {
    std::mt19937 random(3);
    std::vector<std::uint8_t> bytes(kFileBytes);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  }
  bool ok_ = false;
};

void BM_WholeListing(benchmark::State& state) {
  TailDocument doc(state.range(0));
  if (!doc.Ok()) {
    state.SkipWithError("could not make the document");
    return;
  }
  std::int64_t lines = 0;
  for (auto _ : state) {
    BDizaWalk walk(doc.Doc());
    lines = walk.SetFirstLine() ? 1 : 0;
    while (walk.Next()) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WholeListing)->Arg(0)->Arg(std::int64_t{1} << 40)->Unit(benchmark::kMicrosecond);

void BM_PageInTail(benchmark::State& state) {
  TailDocument doc(state.range(0));
  if (!doc.Ok()) {
    state.SkipWithError("could not make the document");
    return;
  }
  const std::int64_t size = kFileBytes + state.range(0);
  std::mt19937_64 random(5);
  for (auto _ : state) {
    DizaWalk walk(doc.Doc());
    walk.SetAddress(kBase + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(size)));
    benchmark::DoNotOptimize(walk.Down(60));
    benchmark::DoNotOptimize(walk.Up(60));
  }
}
BENCHMARK(BM_PageInTail)->Arg(0)->Arg(std::int64_t{1} << 40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
