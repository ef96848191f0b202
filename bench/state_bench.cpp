// Saved file states at the size of a large program: the markup of 1 million
// names and 5 million regions saved as a snapshot (taken from the document
// and written in one transaction) and restored (read, checked and laid over
// a document that has only its segments), and one user change written in its
// own transaction, with the median of single changes as a counter.
//
// BM_ReopenRestored times the restore as the user meets it: a 100 MB code
// file reopened with its state, through the document's keeper (the file told
// by its identity, the state opened, read, checked and laid over the parse
// run). Its arguments: the file touched since the state was saved (its whole
// content is then compared by hash), and the file's and the state's pages
// dropped from the page cache first, as after a reboot. Times are wall
// clock; the CPU column counts every thread of the process.
//
// Goals: save and restore under 2 s each, one change under 1 ms median.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "big_markup.h"
#include "state/file_state.h"
#include "state/markup_snapshot.h"
#include "state/state_fixture.h"

namespace {

using namespace kv;
using namespace kv::state_test;

constexpr std::int32_t kRegions = 5'000'000;
constexpr std::int32_t kNames = 1'000'000;
constexpr Address kBase = bench_support::kBigMarkupBase;

void SmallFileParse(FileDocument& document) { bench_support::AddBigSegment(document, kRegions, 0x10000); }

void PutBigMarkup(FileDocument& document) {
  bench_support::PutBigRegions(document, kRegions);
  bench_support::PutBigNames(document, kNames);
}

struct Big {
  test_support::TempFile file{"/tmp/kvstate-bench-XXXXXX", FileBytes()};
  TempFolder folder;
  std::unique_ptr<OpenedDocument> made;
  StateHeader header;

  Big() {
    made = std::make_unique<OpenedDocument>(file.Path(), "", true, SmallFileParse);
    PutBigMarkup(made->Doc());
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
    auto fresh = std::make_unique<OpenedDocument>(big.file.Path(), "", true, SmallFileParse);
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

constexpr std::int64_t kCodeFileBytes = std::int64_t{100} << 20;

void CodeFileParse(FileDocument& document) { bench_support::AddBigSegment(document, kRegions, kCodeFileBytes); }

void CodeFileMarkupParse(FileDocument& document) {
  CodeFileParse(document);
  PutBigMarkup(document);
}

// Drops the cached pages of path (written ones are synced first, as only
// clean pages can go).
void DropCached(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The code file and its state as the first session left it: saved at the
// parse run's end and kept at close, with the content hash.
struct CodeFile {
  test_support::TempFile file{"/tmp/kvstate-code-XXXXXX"};
  TempFolder folder;
  std::string statePath = folder.Path() + "code.kvstate";
  bool saved = false;
  timespec modified[2] = {};  // access and modification time when saved

  CodeFile() {
    std::mt19937_64 random(20261214);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::int64_t done = 0; done < kCodeFileBytes; done += 1 << 20) {
      for (std::uint64_t& word : chunk) word = random();
      file.Append(chunk.data(), 1 << 20);
    }
    file.Close();
    if (!file.Ok()) return;
    OpenedDocument first(file.Path(), statePath, true, CodeFileMarkupParse);
    saved = first.Keeper() != nullptr && first.Keeper()->Saving();
    first.Close(StateCloseChoice::kKeep);
    struct stat info {};
    saved = saved && stat(file.Path().c_str(), &info) == 0;
    modified[0] = info.st_atim;
    modified[1] = info.st_mtim;
  }
};

void BM_ReopenRestored(benchmark::State& state) {
  static CodeFile code;
  if (!code.saved) {
    state.SkipWithError("the first session saved no state");
    return;
  }
  const bool touched = state.range(0) != 0;
  const bool cold = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Now, or back to the time the state was saved with.
    utimensat(AT_FDCWD, code.file.Path().c_str(), touched ? nullptr : code.modified, 0);
    if (cold) {
      for (const std::string& path : {code.file.Path(), code.statePath, code.statePath + "-wal"}) DropCached(path);
    }
    state.ResumeTiming();
    auto reopened = std::make_unique<OpenedDocument>(code.file.Path(), code.statePath, true, CodeFileParse);
    state.PauseTiming();
    if (reopened->Keeper() == nullptr || !reopened->Keeper()->Restored() || reopened->Doc().Names().Count() != kNames) {
      state.SkipWithError("the state was not restored");
    }
    reopened->Close(StateCloseChoice::kKeep);
    reopened.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReopenRestored)
    ->ArgNames({"touched", "cold"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
