// Page rows over a 64 MB code segment made code end to end: what a listing
// window pays to paint a 60-row page at 10,000 random addresses.
//
//   PageRows          PageRows::Fill: the rows with everything the zone lines
//                     paint (texts with colours, bytes, address, on-line
//                     comment, bookmark, gutter mark, byte cells)
//   PageRowsNoColors  the same without the colour indexes (the CLI's fill)
//   WalkPositions     WalkPage::Fill: the 61 positions alone, no line content
//   PerLineLookups    the same page the way a window had to make it row by
//                     row: a walk for the positions, then per row
//                     MakeWalkLineText (a fresh line object and decoder clone),
//                     the colours of another fresh line, BookmarkColour and
//                     MarkState (a walker of its own)
//
// Every 64th line start carries a name, a line comment and a two-line on-line
// comment, every 512th a bookmark, and there are collapses here and there, so
// the lookups of every field find something now and then. Each benchmark
// times each iteration on its own and reports the median and the 99th
// percentile in microseconds beside Google Benchmark's mean; compare the
// benchmarks of one run with each other, not across runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "listing/diza_walk.h"
#include "listing/mark_state.h"
#include "listing/page_rows.h"
#include "listing/walk_line_text.h"
#include "listing/walk_page.h"
#include "support/idle_document.h"

namespace kv {
namespace {

constexpr std::int64_t kSegmentSize = 64ll << 20;
constexpr Address kBase = 0x400000;
constexpr int kPositions = 10000;
constexpr int kRows = 60;

class BigCode {
 public:
  BigCode() : file_((std::filesystem::temp_directory_path() / "korvane-rows-bench-XXXXXX").string()) {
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
    if (!test_support::StartIdleDocument(*document_, file_.Path(), parser_, 64) ||
        !document_->AddSegment(64, kBase, 0, kSegmentSize, kSegmentSize)) {
      document_.reset();
      return;
    }
    Annotate();
    std::mt19937_64 pick(7);
    for (int i = 0; i < kPositions; ++i) {
      addresses_.push_back(kBase + static_cast<Address>(pick() % static_cast<std::uint64_t>(kSegmentSize)));
    }
  }
  ~BigCode() { document_.reset(); }

  FileDocument* Document() const { return document_.get(); }
  Address AddressAt(std::int64_t i) const { return addresses_[static_cast<std::size_t>(i % kPositions)]; }

 private:
  // Names, comments and bookmarks on line starts of the first 8 MB; a
  // collapse over every 4096th stretch of 16 lines, every other one closed.
  void Annotate() {
    FileDocument& d = *document_;
    BBDizaWalk walk(d);
    LockGuard markup(d.MarkupLock());
    if (!walk.SetAddress(kBase)) return;
    std::vector<Address> starts;
    while (walk.Position().address < kBase + (8 << 20)) {
      if (IsDizaBodyGroup(DizaLineGroup(walk.Position().line))) starts.push_back(walk.Position().address);
      if (!walk.Next()) break;
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const Address a = starts[i];
      if (i % 64 == 0) {
        d.Names().AddName(a, StringW::Printf(u"label_%X", static_cast<unsigned>(a)).c_str());
        d.LineComments().SetComment(a, u"a line comment");
        d.OnlineComments().SetComment(a, u"on the line\nand under it");
      }
      if (i % 512 == 0) d.Bookmarks().SetBookmark(a, u"", static_cast<std::int32_t>(i / 512 % 4));
      if (i % 4096 == 0 && i + 16 < starts.size()) {
        d.Collapses().InsertCollapse(a, starts[i + 16]);
        if (i / 4096 % 2 == 1) d.Collapses().Close(a);
      }
    }
  }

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

// Pages at the random addresses alternate between the annotated first 8 MB
// and the rest, so both kinds of page are timed.
Address PageAddress(std::int64_t i) {
  const Address a = Fixture().AddressAt(i);
  return i % 2 == 0 ? kBase + (a - kBase) % (8 << 20) : a;
}

template <class Body>
void RunTimed(benchmark::State& state, Body body) {
  FileDocument* document = Fixture().Document();
  if (document == nullptr) {
    state.SkipWithError("could not make the 64 MB document");
    return;
  }
  std::vector<double> micros;
  micros.reserve(kPositions);
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body(*document, DIZA_POS{PageAddress(i++), DizaCodeRecord(64)});
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}

void BM_PageRows(benchmark::State& state) {
  PageRows page;
  RunTimed(state, [&page](FileDocument& document, const DIZA_POS& top) {
    page.Fill(document, top, kRows);
    benchmark::DoNotOptimize(page.Row(kRows - 1).text.data());
  });
}
BENCHMARK(BM_PageRows)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_PageRowsNoColors(benchmark::State& state) {
  PageRows page;
  PageRowOptions options;
  options.colors = false;
  RunTimed(state, [&](FileDocument& document, const DIZA_POS& top) {
    page.Fill(document, top, kRows, options);
    benchmark::DoNotOptimize(page.Row(kRows - 1).text.data());
  });
}
BENCHMARK(BM_PageRowsNoColors)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_WalkPositions(benchmark::State& state) {
  WalkPage page;
  RunTimed(state, [&page](FileDocument& document, const DIZA_POS& top) {
    page.SetTop(top);
    page.Fill(document, kRows);
    benchmark::DoNotOptimize(page.NextPage());
  });
}
BENCHMARK(BM_WalkPositions)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

void BM_PerLineLookups(benchmark::State& state) {
  WalkPage page;
  WalkLineText line;
  std::vector<std::uint8_t> colors;
  RunTimed(state, [&](FileDocument& document, const DIZA_POS& top) {
    page.SetTop(top);
    page.Fill(document, kRows);
    LockGuard markup(document.MarkupLock());
    const DizaTable& table = *DizaTable::Of(document);
    for (std::int32_t row = 0; row < kRows; ++row) {
      const DIZA_POS& p = page.Row(row);
      if (!MakeWalkLineText(document, p, &line)) continue;
      if (IsDizaBodyGroup(DizaLineGroup(p.line))) {
        const std::int32_t i = table.IndexOfRegion(p.address);
        const Address regionEnd = i + 1 < table.Count() ? table.At(i + 1).address : kNoAddress;
        std::unique_ptr<BDizaBodyLine> body = MakeDizaBodyLine(&document, table.At(i), regionEnd);
        body->SetAddress(p.address);
        body->MakeText();
        colors.resize(body->Text().size());
        body->TextColors(colors.data());
        benchmark::DoNotOptimize(document.Bookmarks().BookmarkColour(p.address, body->LineLength()));
      }
      benchmark::DoNotOptimize(MarkState(document, p));
    }
    benchmark::DoNotOptimize(line.text.data());
  });
}
BENCHMARK(BM_PerLineLookups)->Iterations(kPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv
