// The whole file window while the scans run: does the interface ever stall?
//
// A 100 MB file of pseudo-random bytes (KORVANE_STALLS_MB to change it) is
// opened through the session as 32-bit code with references and string scans
// on, into a file window of 1920 x 1080 on the offscreen platform, exactly as
// the program opens a file (the window shown inside a window that is already
// on screen, as the main window is); the scans start when the parse run ends
// and name every call target they find, so the names pane holds hundreds of
// thousands of names. Each iteration then works in the window as a user would, each
// step posted and handled by the event loop: scrolling the listing (pages,
// lines, wheel notches), going to an address (the dump pane follows), dragging
// the side pane's size, switching the side tabs, typing a filter into the
// names pane and clearing it, hiding and showing the low pane. With
// KORVANE_STALL_LOG naming a file, it reports the events the stall watch
// logged over 16 ms and the longest; scans_running tells whether the scans
// were still at work at the end. The window's first show (the one in which
// every pane lays out, fills its first page and makes the glyphs of its
// fonts) is timed apart: wall and thread time, and the longest event of it in the log.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <ctime>
#include <vector>

#include "config/command_ids.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "platform/lock.h"
#include "scans/refer_scan.h"
#include "session/activities.h"
#include "session/open_dialog_model.h"
#include "session/session.h"
#include "support/idle_document.h"
#include "ui/file_pane.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/lists/global_name_pane.h"
#include "ui/panes/b_tabber.h"
#include "qt_bench_support.h"
#include "ui/stall_watch.h"

namespace kv {
namespace {

using bench::Application;
using bench::EnvNumber;

double ThreadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The stall log's lines so far (0 without a log).
std::int64_t LogLines() {
  const char* log = std::getenv("KORVANE_STALL_LOG");
  if (log == nullptr || Application().Watch() == nullptr) return 0;
  std::ifstream in(log);
  std::int64_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// The longest event logged after the first skip lines; -1 without a log.
double LongestSince(std::int64_t skip) {
  const char* log = std::getenv("KORVANE_STALL_LOG");
  if (log == nullptr || Application().Watch() == nullptr) return -1;
  std::ifstream in(log);
  double longest = 0;
  std::int64_t number = 0;
  for (std::string line; std::getline(in, line);) {
    if (number++ >= skip) longest = std::max(longest, std::atof(line.c_str()));
  }
  return longest;
}

class Window {
 public:
  Window()
      : folder_(std::filesystem::temp_directory_path() / ("korvane-stalls-" + std::to_string(::getpid()))),
        size_(EnvNumber("KORVANE_STALLS_MB", 100) << 20) {
    std::filesystem::create_directories(folder_ / "parsers");
    const std::string path = (folder_ / "code.bin").string();
    {
      std::ofstream out(path, std::ios::binary);
      std::mt19937_64 rng(20241214);
      std::vector<std::uint64_t> chunk(1 << 17);
      for (std::int64_t done = 0; done < size_; done += 1 << 20) {
        for (std::uint64_t& word : chunk) word = rng();
        out.write(reinterpret_cast<const char*>(chunk.data()), 1 << 20);
      }
    }
    std::string error;
    session_ = std::make_unique<Session>(std::string(), (folder_ / "parsers").string(), &error);
    session_->Open().fileName = StringW::FromUtf8(path);
    OpenDialogModel dialog(session_->Parsers(), session_->Open());
    dialog.Begin();
    dialog.ChooseCodeSize(32);
    dialog.SetRefers(true);
    dialog.SetStringScans(false, false, true);
    if (!dialog.Accept()) return;
    // The program shows a file window inside its main window, which has
    // been on screen since start-up: the host stands for it, so that the
    // first show below is the file window's and not a new top-level
    // window's (whose backing store alone is 8 MB of fresh memory).
    host_ = std::make_unique<QWidget>();
    host_->resize(1920, 1080);
    host_->setAutoFillBackground(true);
    host_->show();
    for (int i = 0; i < 20; ++i) Application().processEvents();
    pane_ = std::make_unique<ui::FilePane>(host_.get());
    std::unique_ptr<FileDocument> document = session_->OpenDocument(pane_.get());
    if (document == nullptr) return;
    pane_->TakeDocument(std::move(document));
    pane_->resize(1920, 1080);
    // The first show: its wall and thread time, and the longest event the
    // watch logged in it.
    const std::int64_t logged = LogLines();
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMillis();
    pane_->show();
    // Until the panes have all been painted (the loop is then idle).
    for (int i = 0; i < 10; ++i) Application().processEvents();
    firstShowCpu_ = ThreadCpuMillis() - cpu;
    firstShowWall_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    firstShowLongest_ = LongestSince(logged);
    // The parse run ends and the scans start through the window's messages.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ActivitiesOf(*pane_->Document()).references && std::chrono::steady_clock::now() < until) {
      Application().processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Window() {
    pane_.reset();
    host_.reset();
    session_.reset();
    std::filesystem::remove_all(folder_);
  }

  bool Ok() const { return pane_ != nullptr && pane_->Document() != nullptr; }
  void ReportFirstShow(benchmark::State& state) const {
    state.counters["first_show_wall_ms"] = firstShowWall_;
    state.counters["first_show_thread_cpu_ms"] = firstShowCpu_;
    if (firstShowLongest_ >= 0) state.counters["first_show_longest_logged_ms"] = firstShowLongest_;
  }
  ui::FilePane& Pane() { return *pane_; }
  bool ScansRunning() const { return ActivitiesOf(*pane_->Document()).Any(); }
  Address RandomAddress() {
    const KSegment* first = nullptr;
    {
      LockGuard markup(pane_->Document()->MarkupLock());
      first = pane_->Document()->SegmentAt(0);
    }
    const Address base = first != nullptr ? first->Start() : 0;
    return base + static_cast<Address>(pick_() % static_cast<std::uint64_t>(size_));
  }

 private:
  std::filesystem::path folder_;
  std::int64_t size_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<ui::FilePane> pane_;
  std::mt19937_64 pick_{7};
  double firstShowWall_ = 0;
  double firstShowCpu_ = 0;
  double firstShowLongest_ = -1;  // -1 without a stall log
};

Window& TheWindow() { return bench::SharedWindow<Window>(); }

void Post(QWidget* target, QEvent* event) {
  QCoreApplication::postEvent(target, event);
  Application().processEvents();
}

void BM_FileWindowStalls(benchmark::State& state) {
  Window& window = TheWindow();
  if (!window.Ok()) return state.SkipWithError("the file window could not be made");
  ui::FilePane& pane = window.Pane();
  ui::FileDizaPane* listing = pane.Listing();
  ui::BTabber* side = pane.SideTabs();
  const bench::StallCount stalls;
  std::mt19937 pick(11);
  std::int64_t names = 0;
  for (auto _ : state) {
    listing->GoToAddress(window.RandomAddress());
    Application().processEvents();
    for (int step = 0; step < 30; ++step) {
      switch (pick() % 5) {
        case 0:
          Post(listing, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
          break;
        case 1:
          Post(listing, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
          break;
        case 2: {
          const QPointF at(900, 300);
          Post(listing, new QWheelEvent(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                        Qt::NoScrollPhase, false));
          break;
        }
        case 3:
          side->SetSizePercent(10 + static_cast<int>(pick() % 30));
          Application().processEvents();
          break;
        default:
          side->Activate(221 + pick() % 7);
          Application().processEvents();
          break;
      }
    }
    // The names pane: a filter typed a key at a time, then cleared.
    side->Activate(222);
    Application().processEvents();
    if (auto* names_pane = dynamic_cast<ui::GlobalNamePane*>(side->ActivePane())) {
      for (const char key : std::string("fn_00")) {
        Post(names_pane->FilterEdit(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key))));
      }
      names = names_pane->RowCount();
      names_pane->FilterEdit()->clear();
      Application().processEvents();
      Post(names_pane, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
    }
    pane.Command(kCmdLowPane);
    Application().processEvents();
    pane.Command(kCmdLowPane);
    Application().processEvents();
  }
  state.counters["scans_running"] = window.ScansRunning() ? 1 : 0;
  state.counters["filtered_names"] = static_cast<double>(names);
  stalls.Report(state);
  window.ReportFirstShow(state);
}
BENCHMARK(BM_FileWindowStalls)->Iterations(20)->Unit(benchmark::kMillisecond);

// The names pane of a library's size: 300,000 names more are added to the
// document at once (as a parser of a large library would), then a filter
// is typed into the pane a key at a time, cleared, and the pane paged
// through, each key posted and handled by the event loop.
void BM_NamesPaneStalls(benchmark::State& state) {
  Window& window = TheWindow();
  if (!window.Ok()) return state.SkipWithError("the file window could not be made");
  ui::FilePane& pane = window.Pane();
  FileDocument& document = *pane.Document();
  static const bool added = [&] {
    const Address base = window.RandomAddress() & ~Address{0xFFFFF};
    {
      LockGuard markup(document.MarkupLock());
      char text[32];
      for (int i = 0; i < 300000; ++i) {
        std::snprintf(text, sizeof text, "lib_%s_%06d", i % 3 == 0 ? "init" : i % 3 == 1 ? "read" : "write", i);
        document.Names().AddName(base + i * 16, StringW::FromUtf8(text).c_str());
      }
    }
    document.Notify(kMsgNamesAdded, 0, 0);
    return true;
  }();
  (void)added;
  ui::BTabber* side = pane.SideTabs();
  side->Activate(222);
  Application().processEvents();
  auto* names = dynamic_cast<ui::GlobalNamePane*>(side->ActivePane());
  if (names == nullptr) return state.SkipWithError("no names pane");
  const bench::StallCount stalls;
  std::int64_t matched = 0;
  for (auto _ : state) {
    for (const char key : std::string("read_01")) {
      Post(names->FilterEdit(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key))));
    }
    matched = names->RowCount();
    for (int i = 0; i < 7; ++i) Post(names->FilterEdit(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    for (int i = 0; i < 20; ++i) Post(names, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
  }
  state.counters["names"] = static_cast<double>(names->RowCount());
  state.counters["matched"] = static_cast<double>(matched);
  stalls.Report(state);
}
BENCHMARK(BM_NamesPaneStalls)->Iterations(10)->Unit(benchmark::kMillisecond);

// One full repaint of each pane of the window apart (rendered into an image
// of its size), to tell which pane a slow window repaint spends its time in.
void BM_PaneRepaint(benchmark::State& state) {
  Window& window = TheWindow();
  if (!window.Ok()) return state.SkipWithError("the file window could not be made");
  ui::FilePane& pane = window.Pane();
  ui::BTabber* side = pane.SideTabs();
  side->Activate(222);
  Application().processEvents();
  struct Target {
    const char* name;
    QWidget* widget;
    std::vector<double> ms;
  };
  std::vector<Target> targets = {{"listing", pane.Listing(), {}},
                                 {"side", side->ActivePane(), {}},
                                 {"dump", pane.DumpTabs()->ActivePane(), {}},
                                 {"log", pane.LogTabs()->ActivePane(), {}},
                                 {"window", &pane, {}}};
  for (auto _ : state) {
    pane.Listing()->GoToAddress(window.RandomAddress());
    Application().processEvents();
    for (Target& target : targets) {
      if (target.widget == nullptr) continue;
      QImage image(target.widget->size(), QImage::Format_ARGB32_Premultiplied);
      const auto start = std::chrono::steady_clock::now();
      target.widget->render(&image);
      target.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (Target& target : targets) {
    if (target.ms.empty()) continue;
    std::sort(target.ms.begin(), target.ms.end());
    state.counters[std::string(target.name) + "_median_ms"] = target.ms[target.ms.size() / 2];
    state.counters[std::string(target.name) + "_max_ms"] = target.ms.back();
  }
}
BENCHMARK(BM_PaneRepaint)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv

int main(int argc, char** argv) { return kv::bench::QtBenchmarkMain(argc, argv); }
