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
#include "big_code_document.h"

namespace kv {
namespace {

constexpr std::int64_t kSegmentSize = 64ll << 20;
constexpr Address kBase = bench_support::kBigCodeBase;
constexpr int kPositions = bench_support::kBigCodePositions;
constexpr int kRows = 60;

// Names, comments and bookmarks on line starts of the first 8 MB; a
// collapse over every 4096th stretch of 16 lines, every other one closed.
void Annotate(FileDocument& d) {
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

// The annotated 64 MB document, made once for all benchmarks (its file is
// removed at exit).
struct AnnotatedCode {
  AnnotatedCode() {
    if (code.Document() != nullptr) Annotate(*code.Document());
  }
  bench_support::BigCodeDocument code{"rows-bench", kSegmentSize, 64};
};

bench_support::BigCodeDocument& Fixture() {
  static AnnotatedCode fixture;
  return fixture.code;
}

// Pages at the random addresses alternate between the annotated first 8 MB
// and the rest, so both kinds of page are timed.
Address PageAddress(std::int64_t i) {
  const Address a = Fixture().AddressAt(i);
  return i % 2 == 0 ? kBase + (a - kBase) % (8 << 20) : a;
}

template <class Body>
void RunTimed(benchmark::State& state, Body body) {
  bench_support::RunTimed(state, Fixture().Document(), "could not make the 64 MB document",
                          [&body](FileDocument& document, std::int64_t i) {
                            body(document, DIZA_POS{PageAddress(i), DizaCodeRecord(64)});
                          });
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
