// How long the interface thread waits while a document's activities run.
//
// A code file of KORVANE_LATENCY_MB megabytes (default 100) is made in a
// temporary folder from the .text sections of the system libraries, repeated.
// A script parser written there (latency.lua) knows it: its ParseFile adds one
// 64-bit code segment and comments it every 64 bytes, so the parse run holds the
// script and takes the markup lock many times. The document is opened the way
// korvane-cli opens one (the real parse runner, decoder, region table,
// reference scan, string scan and find state), with the reference scan and
// all three string scans on. While the parse runs, and then while the scans
// and a long line find in slot 2 run, this thread plays the interface: it
// fills a 60-row page at a random position, counts the references of every
// row, names a line, comments one, toggles a bookmark, collapses a few lines,
// makes code over a 4 KB selection, asks the script parser about another file
// (IKnowThisFile), starts a find in slot 1 and cancels it, and delivers the
// posted messages. After KORVANE_LATENCY_SECONDS (default 10) of scans, or
// when the reference scan has ended, it closes the document. Last, a second
// document is opened with a script whose ParseFile spins for about three
// seconds without looking at anything, and is closed at once.
//
// The table gives, per operation, the median, 99th percentile and maximum
// wait in milliseconds; "page rows" is the window's own fill (the rows with
// their texts and the scans' marks, after the page's positions). The last
// column is the maximum over the calls during which the system did not take
// the processor from this thread (no involuntary switch): on a machine with
// fewer cores than running threads a call may wait a whole time slice of
// another thread, a lock or none; the difference tells that wait apart. Built with KORVANE_LOCK_STATS (configure the build
// with -DCMAKE_CXX_FLAGS=-DKORVANE_LOCK_STATS) it also gives, per document
// lock, the longest time a worker thread held it. Run:
//   KORVANE_LATENCY_MB=20 build/<dir>/bench/korvane_bench_interface_latency
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/document_list.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/messages.h"
#include "document/parse_record.h"
#include "listing/diza.h"
#include "listing/maker_code.h"
#include "listing/page_rows.h"
#include "listing/walk_page.h"
#include "parsers/file_parse_thread.h"
#include "parsers/file_parser_list.h"
#include "parsers/probe_record.h"
#include "scans/find_flags.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_row_marks.h"
#include "scans/scan_stringz_thread.h"
#include "elf_text.h"

namespace kv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Address kBase = 0x400000;
constexpr std::int32_t kPageRows = 60;

std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == 0) return fallback;
  const long long value = std::atoll(text);
  return value > 0 ? value : fallback;
}

// The code bytes: the .text of every library found, repeated up to size.
std::vector<std::uint8_t> MakeCode(std::size_t size) {
  static const char* const kLibraries[] = {
      "/usr/lib/x86_64-linux-gnu/libc.so.6",         "/usr/lib/x86_64-linux-gnu/libstdc++.so.6",
      "/usr/lib/x86_64-linux-gnu/libm.so.6",         "/usr/lib/x86_64-linux-gnu/libcrypto.so.3",
      "/usr/lib/x86_64-linux-gnu/libsqlite3.so.0",   "/usr/lib/x86_64-linux-gnu/liblua5.4.so.0",
  };
  std::vector<std::uint8_t> pool;
  for (const char* path : kLibraries) {
    const std::vector<std::uint8_t> data = bench_support::ReadWholeFile(path);
    const bench_support::ElfText text = bench_support::FindElfText(data);
    if (text.size == 0) continue;
    pool.insert(pool.end(), data.begin() + static_cast<std::ptrdiff_t>(text.offset),
                data.begin() + static_cast<std::ptrdiff_t>(text.offset + text.size));
  }
  std::vector<std::uint8_t> code(size);
  if (pool.empty()) {
    std::mt19937 random(1);
    for (auto& byte : code) byte = static_cast<std::uint8_t>(random());
    return code;
  }
  for (std::size_t at = 0; at < size; at += pool.size()) {
    std::copy_n(pool.begin(), std::min(pool.size(), size - at), code.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return code;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool WriteText(const std::string& path, const std::string& text) { return WriteFile(path, text.data(), text.size()); }

// Knows *.code files; ParseFile adds the file as one code segment and
// comments it every 64 bytes.
std::string ParserScript(bool blocking) {
  std::string script =
      "function ApiVersionUsed() return 2506 end\n"
      "function KvnTitle() return '" + std::string(blocking ? "Spinning" : "Latency") + "' end\n"
      "function IKnowThisFile(path)\n"
      "  if path:sub(-5) ~= '.code' then return -1 end\n"
      "  return 0x400000, 64, 1, 0x8000 | 0x700000\n"
      "end\n"
      "function ParseFile(id, path, base, codesize)\n"
      "  local file = io.open(path, 'rb'); local size = file:seek('end'); file:close()\n"
      "  if KvnFileAddCodeSegment(id, base, 0, size, size) ~= 1 then return 0 end\n";
  if (blocking) {
    // Looks at nothing for about three seconds (wall clock).
    script += "  local t = os.time(); while os.time() - t < 3 do end\n";
  } else {
    script += "  for a = base, base + size - 1, 64 do KvnFileCommentline(id, a, 'parsed') end\n";
  }
  script += "  return 1\nend\n";
  return script;
}

// This thread's context switches so far: the times it slept (a lock, a
// read) and the times it was pre-empted; and its processor time.
struct ThreadUse {
  long sleeps = 0;
  long preemptions = 0;
  double cpuUs = 0;
  static ThreadUse Now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return {usage.ru_nvcsw, usage.ru_nivcsw, static_cast<double>(cpu.tv_sec) * 1e6 + static_cast<double>(cpu.tv_nsec) / 1e3};
  }
};

class Samples {
 public:
  // sleeps and cpuUs: of this call, kept for the longest call.
  void Add(Clock::duration d, bool preempted, long sleeps, double cpuUs) {
    const double us = std::chrono::duration<double, std::micro>(d).count();
    if (us >= longestUs_) {
      longestUs_ = us;
      longestSleeps_ = sleeps;
      longestCpuUs_ = cpuUs;
    }
    us_.push_back(us);
    if (preempted) {
      ++preempted_;
    } else {
      unpreemptedMax_ = std::max(unpreemptedMax_, us);
    }
  }
  void Print(const char* name) {
    if (us_.empty()) {
      std::printf("%-26s %7s\n", name, "-");
      return;
    }
    std::sort(us_.begin(), us_.end());
    const auto at = [&](double q) { return us_[std::min(us_.size() - 1, static_cast<std::size_t>(q * us_.size()))]; };
    std::printf("%-26s %7zu %10.3f %10.3f %10.3f %8zu %10.3f %10.3f %6ld\n", name, us_.size(), at(0.5) / 1000,
                at(0.99) / 1000, us_.back() / 1000, preempted_, unpreemptedMax_ / 1000, longestCpuUs_ / 1000,
                longestSleeps_);
  }

 private:
  std::vector<double> us_;
  std::size_t preempted_ = 0;
  double unpreemptedMax_ = 0;
  double longestUs_ = 0;
  long longestSleeps_ = 0;
  double longestCpuUs_ = 0;
};

template <typename F>
void Timed(Samples& samples, F&& f) {
  const ThreadUse before = ThreadUse::Now();
  const Clock::time_point start = Clock::now();
  f();
  const Clock::duration took = Clock::now() - start;
  const ThreadUse after = ThreadUse::Now();
  samples.Add(took, after.preemptions != before.preemptions, after.sleeps - before.sleeps, after.cpuUs - before.cpuUs);
}

struct Operations {
  Samples fill, rows, count, name, comment, bookmark, collapse, maker, probe, findStart, findCancel, pump;
  Samples fillDuringParse, probeDuringParse, closeScans, closeParse;
};

class Bench {
 public:
  Bench(std::string folder, std::int64_t size) : folder_(std::move(folder)), size_(size) {}

  bool Prepare() {
    const std::vector<std::uint8_t> code = MakeCode(static_cast<std::size_t>(size_));
    codePath_ = folder_ + "/sample.code";
    otherPath_ = folder_ + "/other.code";
    const std::uint8_t small[64] = {0x90};
    if (!WriteFile(codePath_, code.data(), code.size()) || !WriteFile(otherPath_, small, sizeof(small))) return false;
    if (!WriteText(folder_ + "/latency.lua", ParserScript(false)) ||
        !WriteText(folder_ + "/spinning.lua", ParserScript(true))) {
      return false;
    }
    const StringW folder = StringW::FromUtf8(folder_ + "/");
    if (!parsers_.LoadParser(folder, u"latency.lua", startLog_) ||
        !parsers_.LoadParser(folder, u"spinning.lua", startLog_)) {
      return false;
    }
    for (const auto& parser : parsers_.MainParsers()) {
      if (parser->Title() == u"Latency") latency_ = parser.get();
      if (parser->Title() == u"Spinning") spinning_ = parser.get();
    }
    window_.Queue().AddDescendant([this](const Message& m) {
      if (m.id == kMsgParseRun) parsing_ = m.wParam != 0;
    });
    return latency_ != nullptr && spinning_ != nullptr;
  }

  std::unique_ptr<FileDocument> Open(BFileParser& parser) {
    ProbeRecord probe(StringW::FromUtf8(codePath_));
    if (!parser.IKnowThisFile(probe)) return nullptr;
    OpenRequest request;
    request.record = probe.MakeParseRecord();
    request.mainParser = &parser;
    DocumentServices services;
    services.makeParseRunner = MakeFileParseThread;
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) {
      return std::make_unique<DecodeEngineIa32>(&d, bits);
    };
    services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
    services.makeReferences = ReferScan::Make;
    services.makeStringScan = ScanStringzThread::Make;
    services.makeFindResults = FindState::Make;
    parsing_ = true;
    return FileDocument::OpenDocument(&window_, options_, request, OpenDocuments(), services);
  }

  void Run() {
    lockStatsSkipThisThread();
    const std::int64_t scanSeconds = EnvNumber("KORVANE_LATENCY_SECONDS", 10);
    const Clock::time_point opened = Clock::now();
    std::unique_ptr<FileDocument> document = Open(*latency_);
    if (document == nullptr) {
      std::printf("the script parser does not know the file\n");
      return;
    }
    FileDocument& doc = *document;
    // The parse run.
    while (parsing_) {
      Timed(ops_.fillDuringParse, [&] { FillPage(doc); });
      Timed(ops_.probeDuringParse, [&] { Probe(); });
      Timed(ops_.pump, [&] { window_.Queue().Pump(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double parseSeconds = std::chrono::duration<double>(Clock::now() - opened).count();
    if (!doc.IsReady()) {
      std::printf("the document is not ready\n");
      return;
    }
    // The scans, with a line find that finds nothing running in slot 2.
    FindState* finds = FindState::Of(doc);
    ReferScan* refers = ReferScan::Of(doc);
    finds->StartFind(u"zzqqxxnothing", WithFindSlot(kFindModeLine, 2), FindContext{});
    const Clock::time_point scansFrom = Clock::now();
    std::int64_t rounds = 0;
    while (Clock::now() - scansFrom < std::chrono::seconds(scanSeconds) && refers->Running()) {
      Round(doc, *finds, *refers);
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool scansRunning = refers->Running();
    const double scanSeconds2 = std::chrono::duration<double>(Clock::now() - scansFrom).count();
    Timed(ops_.closeScans, [&] {
      document->Close();
      document.reset();
    });
    window_.Queue().Pump();

    // A parser that never looks up: closing must not wait for it.
    std::unique_ptr<FileDocument> spinning = Open(*spinning_);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Timed(ops_.closeParse, [&] {
      spinning->Close();
      spinning.reset();
    });
    window_.Queue().Pump();
    // The closes returned before the activities ended: the documents are
    // freed behind them, before the parsers go.
    const Clock::time_point closed = Clock::now();
    FileDocument::WaitForReleasedDocuments();
    const double freedAfter = std::chrono::duration<double>(Clock::now() - closed).count();

    std::printf(
        "file %lld MB, parse run %.2f s, scans watched %.2f s (%lld rounds), reference scan %s at close, "
        "closed documents freed %.2f s after the last close\n",
        static_cast<long long>(size_ >> 20), parseSeconds, scanSeconds2, static_cast<long long>(rounds),
        scansRunning ? "still running" : "ended", freedAfter);
  }

  void Print() {
    // For the longest call: the thread's processor time and how often it
    // slept; a long call with little of either lost its processor to the
    // host machine.
    std::printf("\n%-26s %7s %10s %10s %10s %8s %10s %10s %6s\n", "operation (ms)", "count", "median", "p99", "max",
                "switched", "max unsw.", "max: cpu", "sleeps");
    ops_.fillDuringParse.Print("page fill (parse run)");
    ops_.probeDuringParse.Print("probe other file (parse)");
    ops_.fill.Print("page fill (scans)");
    ops_.rows.Print("page rows (scans)");
    ops_.count.Print("count refs, 60 rows");
    ops_.name.Print("name a line");
    ops_.comment.Print("comment a line");
    ops_.bookmark.Print("toggle bookmark");
    ops_.collapse.Print("collapse lines");
    ops_.maker.Print("make code, 4 KB");
    ops_.probe.Print("probe other file (scans)");
    ops_.findStart.Print("start find slot 1");
    ops_.findCancel.Print("cancel find slot 1");
    ops_.pump.Print("deliver messages");
    ops_.closeScans.Print("close (scans running)");
    ops_.closeParse.Print("close (parser spinning)");
#ifdef KORVANE_LOCK_STATS
    std::printf("\n%-26s %12s\n", "lock", "longest hold by a worker (ms)");
    for (const auto& [name, ns] : holds_) std::printf("%-26s %12.3f\n", name.c_str(), static_cast<double>(ns) / 1e6);
#else
    std::printf("\n(lock hold times: build with -DKORVANE_LOCK_STATS)\n");
#endif
  }

 private:
  static void lockStatsSkipThisThread() {
#ifdef KORVANE_LOCK_STATS
    lockStatsSkip = true;
#endif
  }

  Address RandomAddress() {
    std::uniform_int_distribution<Address> where(kBase, kBase + size_ - 8192);
    return where(random_);
  }

  void FillPage(FileDocument& doc) {
    page_.SetTop(DIZA_POS{RandomAddress(), 0});
    page_.Fill(doc, kPageRows);
  }

  void Probe() {
    ProbeRecord probe(StringW::FromUtf8(otherPath_));
    latency_->IKnowThisFile(probe);
  }

  void Round(FileDocument& doc, FindState& finds, ReferScan& refers) {
    Timed(ops_.fill, [&] { FillPage(doc); });
    Timed(ops_.rows, [&] { rows_.Fill(doc, page_.Top(), kPageRows, PageRowOptions{}, &marks_); });
    Timed(ops_.count, [&] {
      for (std::int32_t row = 0; row < page_.Rows(); ++row) {
        const DIZA_POS& position = page_.Row(row);
        if (position.address != kNoAddress) refers.CountTo(position.address, 1);
      }
    });
    const Address line = page_.Row(kPageRows / 2).address;
    Timed(ops_.name, [&] {
      LockGuard markup(doc.MarkupLock());
      doc.Names().AddName(line, StringW::Printf(u"user_%llX", static_cast<unsigned long long>(line)).c_str());
    });
    Timed(ops_.comment, [&] {
      LockGuard markup(doc.MarkupLock());
      doc.LineComments().SetComment(line, u"looked at");
    });
    Timed(ops_.bookmark, [&] { doc.Bookmarks().ToggleBookmark(line); });
    const Address from = page_.Row(2).address;
    const Address to = page_.Row(6).address;
    Timed(ops_.collapse, [&] {
      if (from != kNoAddress && to > from) doc.AddCollapse(from, to - from, false);
    });
    const Address selection = RandomAddress();
    Timed(ops_.maker, [&] { MakerCode(doc).Make(selection, 4096); });
    Timed(ops_.probe, [&] { Probe(); });
    Timed(ops_.findStart, [&] { finds.StartFind(u"zzqqxxnothing", WithFindSlot(kFindModeLine, 1), FindContext{}); });
    Timed(ops_.findCancel, [&] { finds.CancelSlot(0); });
    Timed(ops_.pump, [&] { window_.Queue().Pump(); });
#ifdef KORVANE_LOCK_STATS
    Hold("markup", doc.MarkupLock());
    Hold("log", doc.GetLog().Lock());
    Hold("reference", doc.ReferenceLock());
    Hold("strings", doc.StringsLock());
    Hold("names", doc.Names().Lock());
    Hold("bookmarks", doc.Bookmarks().Lock());
    Hold("references list", refers.Result().Lock());
    Hold("find 1 list", finds.Result(0).Lock());
    Hold("find 2 list", finds.Result(1).Lock());
#endif
  }

#ifdef KORVANE_LOCK_STATS
  void Hold(const std::string& name, const ReentrantLock& lock) {
    holds_[name] = std::max(holds_[name], lock.LongestHoldNs());
  }
  std::map<std::string, std::int64_t> holds_;
#endif

  std::string folder_;
  std::int64_t size_;
  std::string codePath_;
  std::string otherPath_;
  AppOptions options_;
  DocumentLog startLog_;
  FileParserList parsers_;
  BFileParser* latency_ = nullptr;
  BFileParser* spinning_ = nullptr;
  HeadlessWindow window_;
  bool parsing_ = false;
  WalkPage page_;
  PageRows rows_;
  ScanRowMarks marks_;
  std::mt19937_64 random_{11};
  Operations ops_;
};

void RemoveFolder(const std::string& folder) {
  for (const char* name : {"sample.code", "other.code", "latency.lua", "spinning.lua"}) {
    unlink((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace kv

int main() {
  const std::int64_t megabytes = kv::EnvNumber("KORVANE_LATENCY_MB", 100);
#ifdef KORVANE_LOCK_STATS
  // KORVANE_LOCK_REPORT_MS: a worker's hold longer than this prints where it ended.
  kv::lockStatsReportNs.store(kv::EnvNumber("KORVANE_LOCK_REPORT_MS", 0) * 1000000);
#endif
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/korvane-latency-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::printf("no temporary folder\n");
    return 1;
  }
  int status = 0;
  {
    kv::Bench bench(pattern, megabytes << 20);
    if (bench.Prepare()) {
      bench.Run();
      bench.Print();
    } else {
      std::printf("the sample file or the script parsers could not be made\n");
      status = 1;
    }
  }
  kv::RemoveFolder(pattern);
  return status;
}
