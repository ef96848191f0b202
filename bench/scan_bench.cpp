// Scan speed against the tools a user would otherwise run, measured in the
// same run on the same data:
//   - ScanAll over the .text section of a system library (a 64-bit code
//     segment with references on) against `objdump -d` of that section,
//     whole process, output discarded;
//   - the 8-bit string pass (ScanBytes) over a 200 MB buffer (the library's
//     bytes repeated) against GNU `strings -a -n 8` of the same bytes in a file.
// The library is $KORVANE_BENCH_ELF when set, else libc.so.6. Each benchmark
// reports bytes per second and the ratio to the tool (tool time / our time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/parse_record.h"
#include "listing/diza.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "support/idle_document.h"
#include "elf_text.h"

namespace kv {
namespace {

std::string Library() {
  const char* chosen = std::getenv("KORVANE_BENCH_ELF");
  return chosen != nullptr && *chosen != 0 ? chosen : "/usr/lib/x86_64-linux-gnu/libc.so.6";
}

using bench_support::ElfText;
using bench_support::FindElfText;
using bench_support::ReadWholeFile;

// Seconds of one whole run of a shell command.
double TimeCommand(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1.0;
}

// A document over the library with its .text as one 64-bit code segment.
struct LibraryDocument {
  test_support::IdleParser parser;
  HeadlessWindow window;
  std::unique_ptr<FileDocument> document;

  LibraryDocument(const std::string& path, const ElfText& text) {
    DocumentServices services = test_support::IdleServices();
    services.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
    document = FileDocument::Create(&window, services);
    test_support::StartIdleDocument(*document, path, parser, 64, kFileFlagRefers, static_cast<Address>(text.address));
    document->AddSegment(64, static_cast<Address>(text.address), static_cast<std::int64_t>(text.offset),
                         static_cast<std::int64_t>(text.size), static_cast<std::int64_t>(text.size));
  }
};

void BM_ScanAllVsObjdump(benchmark::State& state) {
  const std::string path = Library();
  const ElfText text = FindElfText(ReadWholeFile(path));
  if (text.size == 0) return state.SkipWithError("no .text found");
  double ours = 0;
  std::int64_t pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<LibraryDocument>(path, text);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    ReferScan::Of(*doc->document)->ScanAll();
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    pairs = ReferScan::Of(*doc->document)->RefsFrom().Count();
    doc.reset();
    state.ResumeTiming();
  }
  ours /= static_cast<double>(state.iterations());
  const double objdump = TimeCommand("objdump -d --section=.text '" + path + "' > /dev/null");
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size) * state.iterations());
  state.counters["text_bytes"] = static_cast<double>(text.size);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["scan_s"] = ours;
  state.counters["objdump_s"] = objdump;
  state.counters["ratio_vs_objdump"] = objdump > 0 && ours > 0 ? objdump / ours : 0;
}
BENCHMARK(BM_ScanAllVsObjdump)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StringPassVsStrings(benchmark::State& state) {
  constexpr std::size_t kSize = 200u << 20;
  const std::vector<std::uint8_t> library = ReadWholeFile(Library());
  if (library.empty()) return state.SkipWithError("library not readable");
  std::vector<std::uint8_t> buffer(kSize);
  for (std::size_t at = 0; at < kSize; at += library.size())
    std::memcpy(buffer.data() + at, library.data(), std::min(library.size(), kSize - at));
  const test_support::TempFile file("/tmp/korvane-scan-bench-XXXXXX", buffer);
  if (!file.Ok()) return state.SkipWithError("no temporary file");

  HeadlessWindow window;
  std::unique_ptr<FileDocument> document = FileDocument::Create(&window, {});
  ScanStringzThread scan(*document);
  double ours = 0;
  std::int32_t hits = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    hits = scan.ScanBytes(buffer.data(), static_cast<std::int64_t>(kSize));
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(hits);
  }
  ours /= static_cast<double>(state.iterations());
  // The file was just written, so both read it from the page cache.
  const double strings = TimeCommand("strings -a -n 8 '" + file.Path() + "' > /dev/null");
  state.SetBytesProcessed(static_cast<std::int64_t>(kSize) * state.iterations());
  state.counters["hits"] = hits;
  state.counters["pass_s"] = ours;
  state.counters["strings_s"] = strings;
  state.counters["ratio_vs_strings"] = strings > 0 && ours > 0 ? strings / ours : 0;
}
BENCHMARK(BM_StringPassVsStrings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace kv
