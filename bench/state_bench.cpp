// Saved file states at the size of a large program: the markup of 1 million
// names and 5 million regions saved as a snapshot (taken from the document
// and written in one transaction) and restored (read, checked and laid over
// a document that has only its segments), and one user change written in its
// own transaction, with the median of single changes as a counter.
//
// Goals: save and restore under 2 s each, one change under 1 ms median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "listing/diza.h"
#include "state/file_state.h"
#include "state/markup_snapshot.h"
#include "state/state_fixture.h"

namespace {

using namespace kv;
using namespace kv::state_test;

constexpr std::int32_t kRegions = 5'000'000;
constexpr std::int32_t kNames = 1'000'000;
constexpr Address kBase = 0x10000000;

void BigParse(FileDocument& document) {
  // The file holds the first MiB; the rest of the segment is virtual.
  document.AddSegment(32, kBase, 0, 0x100000, std::int64_t{kRegions} * 16 + 0x1000);
}

struct Big {
  test_support::TempFile file{"/tmp/kvstate-bench-XXXXXX", FileBytes()};
  TempFolder folder;
  std::unique_ptr<OpenedDocument> made;
  MarkupSnapshot snapshot;
  StateHeader header;

  Big() {
    made = std::make_unique<OpenedDocument>(file.Path(), "", true, BigParse);
    FileDocument& d = made->Doc();
    DizaTable* table = DizaTable::Of(d);
    for (std::int32_t i = 0; i < kRegions; ++i) {
      table->Put(kBase + std::int64_t{i} * 16, (i & 1) != 0 ? DizaDataRecord(2, 4, false) : DizaCodeRecord(32));
    }
    for (std::int32_t i = 0; i < kNames; ++i) {
      const std::u16string name = u"sub_" + StringW::FromUtf8(std::to_string(i));
      d.Names().AddName(kBase + std::int64_t{i} * 80, name.c_str());
    }
    header.fileName = file.Path();
    header.parameters.mainTitle = "bench";
  }
};

Big& TheBig() {
  static Big big;
  return big;
}

void BM_SaveSnapshot(benchmark::State& state) {
  Big& big = TheBig();
  const std::string path = big.folder.Path() + "save.kvstate";
  FileState file(path);
  for (auto _ : state) {
    const MarkupSnapshot snapshot = CaptureMarkup(big.made->Doc());
    file.WriteSnapshot(big.header, snapshot);
  }
  state.counters["regions"] = kRegions;
  state.counters["names"] = kNames;
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreSnapshot(benchmark::State& state) {
  Big& big = TheBig();
  const std::string path = big.folder.Path() + "restore.kvstate";
  FileState(path).WriteSnapshot(big.header, CaptureMarkup(big.made->Doc()));
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<OpenedDocument>(big.file.Path(), "", true, BigParse);
    state.ResumeTiming();
    FileState file(path);
    MarkupSnapshot snapshot;
    std::vector<StoredChange> changes;
    file.ReadMarkup(snapshot, changes);
    ApplyMarkup(fresh->Doc(), snapshot);
    state.PauseTiming();
    if (fresh->Doc().Names().Count() != kNames) state.SkipWithError("the names did not come back");
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneUserChange(benchmark::State& state) {
  Big& big = TheBig();
  const std::string path = big.folder.Path() + "change.kvstate";
  FileState file(path);
  file.WriteSnapshot(big.header, MarkupSnapshot{});
  std::vector<double> micros;
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::u16string text = u"user_" + StringW::FromUtf8(std::to_string(i));
    file.AppendChange({MarkupKind::kName, MarkupOp::kSet, kBase + i * 4, kNoAddress, u' ', text.c_str(), nullptr});
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    ++i;
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(BM_OneUserChange)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
