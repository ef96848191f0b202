// The listing window's repaint while the scans run.
//
// A 100 MB file of pseudo-random bytes (KORVANE_REPAINT_MB to change it) is
// opened as 32-bit code with the real decoder, region table, reference scan
// and string scans, and both scans are started; the listing window is
// 1920 x 1080 on the offscreen platform. BM_ListingRepaint times one full
// repaint (every row filled into its zones and drawn) at a random position;
// BM_ListingMoveAndRepaint times going to a random address and repainting.
// Each reports the median and maximum in milliseconds, of the wall clock and
// of the interface thread's own CPU time (on a loaded machine the wall clock
// also counts the time the thread waited for a core), and whether the
// reference scan was still running at the end. BM_ListingScrollStalls pages,
// steps and wheels through the file with posted key and wheel events through
// the program's application object; with KORVANE_STALL_LOG naming a file it
// reports the number of events the stall watch logged over 16 ms and the
// longest one. The window's first paint (the font's glyphs loaded) is timed
// apart and reported as first_paint_ms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/parse_record.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "support/idle_document.h"
#include "ui/listing/file_diza_pane.h"
#include "qt_bench_support.h"
#include "ui/stall_watch.h"

namespace kv {
namespace {

using bench::Application;
using bench::EnvNumber;

using Clock = std::chrono::steady_clock;
constexpr Address kBase = 0x400000;

// The document, its scans and the listing window over it.
class Listing {
 public:
  Listing()
      : file_((std::filesystem::temp_directory_path() / "korvane-repaint-XXXXXX").string()),
        size_(EnvNumber("KORVANE_REPAINT_MB", 100) << 20) {
    std::mt19937_64 rng(20240607);
    std::vector<std::uint64_t> chunk(1 << 17);
    for (std::int64_t done = 0; done < size_ && file_.Ok(); done += 1 << 20) {
      for (std::uint64_t& word : chunk) word = rng();
      file_.Append(chunk.data(), 1 << 20);
    }
    file_.Close();
    DocumentServices services = test_support::IdleServices();
    services.makeReferences = ReferScan::Make;
    services.makeStringScan = ScanStringzThread::Make;
    document_ = FileDocument::Create(&window_, services);
    if (!file_.Ok() ||
        !test_support::StartIdleDocument(*document_, file_.Path(), parser_, 32, kFileFlagRefers | kFileFlagStringScans) ||
        !document_->AddSegment(32, kBase, 0, size_, size_)) {
      document_.reset();
      return;
    }
    // The program shows its listing inside a main window that has been on
    // screen since start-up; the host stands for it, so that no top-level
    // window's first backing store (8 MB of fresh memory) lands in a
    // benchmark.
    host_ = std::make_unique<QWidget>();
    host_->resize(1920, 1080);
    host_->show();
    for (int i = 0; i < 20; ++i) Application().processEvents();
    pane_ = std::make_unique<ui::FileDizaPane>(host_.get());
    pane_->resize(1920, 1080);
    pane_->AttachDocument(document_.get());
    pane_->show();
    // The document's close still sends messages after the pane has gone.
    auto deliver = [this](const Message& message) {
      if (pane_ != nullptr) pane_->OnMessage(message);
    };
    window_.Queue().SetListing(deliver);
    window_.Queue().AddDescendant(deliver);
    ReferScan::Of(*document_)->StartScan();
    ScanStringzThread::Of(*document_)->StartScan();
  }
  ~Listing() {
    pane_.reset();
    host_.reset();
    if (document_ != nullptr) document_->Close();
    document_.reset();
  }

  bool Ok() const { return document_ != nullptr; }
  ui::FileDizaPane& Pane() { return *pane_; }
  bool ScansRunning() const { return ReferScan::Of(*document_)->IsActive(); }
  Address RandomAddress() { return kBase + static_cast<Address>(pick_() % static_cast<std::uint64_t>(size_)); }

 private:
  test_support::TempFile file_;
  test_support::IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<ui::FileDizaPane> pane_;
  std::int64_t size_;
  std::mt19937_64 pick_{7};
};

// The first paint loads the font's glyphs; it is timed once, apart.
double firstPaintMs = 0;

QImage& Target();

Listing& TheListing() {
  Listing& listing = bench::SharedWindow<Listing>();
  static const bool painted = [&listing] {
    const Clock::time_point start = Clock::now();
    if (listing.Ok()) listing.Pane().render(&Target());
    firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return true;
  }();
  (void)painted;
  return listing;
}

double ThreadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and thread CPU milliseconds of each timed step.
struct Times {
  std::vector<double> wall;
  std::vector<double> cpu;
  template <typename Step>
  void Time(Step step) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuMillis();
    step();
    cpu.push_back(ThreadCpuMillis() - cpuStart);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
};

// What a repaint draws into: the window's size, as the backing store.
QImage& Target() {
  static QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  return image;
}

void Report(benchmark::State& state, Times& times, Listing& listing, const bench::MachineSteal& steal) {
  if (times.wall.empty()) return;
  steal.Report(state);
  std::sort(times.wall.begin(), times.wall.end());
  std::sort(times.cpu.begin(), times.cpu.end());
  state.counters["median_ms"] = times.wall[times.wall.size() / 2];
  state.counters["max_ms"] = times.wall.back();
  state.counters["cpu_median_ms"] = times.cpu[times.cpu.size() / 2];
  state.counters["cpu_max_ms"] = times.cpu.back();
  state.counters["scans_running"] = listing.ScansRunning() ? 1 : 0;
  state.counters["first_paint_ms"] = firstPaintMs;
}

void BM_ListingRepaint(benchmark::State& state) {
  Listing& listing = TheListing();
  if (!listing.Ok()) return state.SkipWithError("the document could not be made");
  Times times;
  const bench::MachineSteal steal;
  for (auto _ : state) {
    state.PauseTiming();
    listing.Pane().GoToAddress(listing.RandomAddress());
    state.ResumeTiming();
    times.Time([&] { listing.Pane().render(&Target()); });
  }
  Report(state, times, listing, steal);
}
BENCHMARK(BM_ListingRepaint)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_ListingMoveAndRepaint(benchmark::State& state) {
  Listing& listing = TheListing();
  if (!listing.Ok()) return state.SkipWithError("the document could not be made");
  Times times;
  const bench::MachineSteal steal;
  for (auto _ : state) {
    times.Time([&] {
      listing.Pane().GoToAddress(listing.RandomAddress());
      listing.Pane().render(&Target());
    });
  }
  Report(state, times, listing, steal);
}
BENCHMARK(BM_ListingMoveAndRepaint)->Iterations(500)->Unit(benchmark::kMillisecond);

// Keys and wheel notches posted to the window and handled by the event loop
// (each followed by its repaint), as a user scrolling would send them.
void BM_ListingScrollStalls(benchmark::State& state) {
  Listing& listing = TheListing();
  if (!listing.Ok()) return state.SkipWithError("the document could not be made");
  ui::KorvaneApplication& application = Application();
  ui::FileDizaPane& pane = listing.Pane();
  // Only the lines this benchmark adds to the stall log count.
  const bench::StallCount stalls;
  std::mt19937 pick(11);
  for (auto _ : state) {
    pane.GoToAddress(listing.RandomAddress());
    for (int step = 0; step < 40; ++step) {
      const int what = static_cast<int>(pick() % 4);
      if (what == 3) {
        const QPointF at(400, 300);
        QCoreApplication::postEvent(&pane, new QWheelEvent(at, at, QPoint(), QPoint(0, -120), Qt::NoButton,
                                                          Qt::NoModifier, Qt::NoScrollPhase, false));
      } else {
        const int key = what == 0 ? Qt::Key_PageDown : what == 1 ? Qt::Key_Down : Qt::Key_PageUp;
        QCoreApplication::postEvent(&pane, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
      }
      application.processEvents();
    }
  }
  state.counters["scans_running"] = listing.ScansRunning() ? 1 : 0;
  stalls.Report(state);
}
BENCHMARK(BM_ListingScrollStalls)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

int main(int argc, char** argv) { return kv::bench::QtBenchmarkMain(argc, argv); }
