// StallWatch: the program watching its own interface thread.
//
// When the environment variable KORVANE_STALL_LOG names a file, every event
// that the interface thread's loop hands out and that keeps the loop from
// running for longer than the threshold (5 ms) appends a line to that file:
//   <milliseconds> ms  <what was handled>
// where what was handled is the core's message number for a posted message,
// the command for a command (StallWatch::Scope, set by the command route),
// else the Qt event and the widget it went to. Only the outermost event of
// each running loop is timed: an event sent from inside another one is part
// of it, but a modal dialog's loop runs the interface again, so the event
// that opened it is timed up to the dialog and again after it, and the
// dialog's own events are timed as outermost ones. The thread's own
// processor time tells an event that worked that long from one that did
// not; the times it slept (waits: a lock, a read) and was pre-empted say
// why, and an event with neither lost its processor to the host machine.
// The lines are written
// after the event, so the watch itself never adds to a stall it reports.
// Interface thread.
#pragma once

#include <QApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

namespace kv::ui {

class StallWatch {
 public:
  static constexpr std::chrono::microseconds kThreshold{5000};

  // The watch of KORVANE_STALL_LOG, or null when it is not set or the file
  // cannot be opened (then one line on stderr says so).
  static std::unique_ptr<StallWatch> FromEnvironment();
  explicit StallWatch(std::FILE* file);
  ~StallWatch();
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // Names what the current event is doing, for its line; the name holds
  // until the outermost event ends (the last name given wins), so that a
  // command that ended before the event did still names the event.
  class Scope {
   public:
    explicit Scope(const char* what);
    Scope(const char* what, int number);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // Called by the application around every event it delivers.
  template <typename Deliver>
  bool Watch(QObject* receiver, QEvent* event, Deliver&& deliver) {
    const int level = LoopLevel();
    if (depth_ > 0 && level == current_.loopLevel) return deliver();
    const bool nested = depth_ > 0;
    Delivery outer;
    if (nested) outer = Pause();
    Begin(receiver, event, level);
    const bool handled = deliver();
    End();
    if (nested) Resume(std::move(outer));
    return handled;
  }
  std::int64_t LinesWritten() const { return lines_; }

 private:
  // What the outermost event was, taken before it is delivered: the event
  // and even its receiver may be gone afterwards.
  struct Delivery {
    int type = 0;
    std::uint32_t message = 0;
    const char* receiverClass = nullptr;
    QString receiverName;
    QString scope;
    int loopLevel = 0;
    std::chrono::steady_clock::time_point start;
    double cpuStartMs = 0;
    long sleepsAtStart = 0;
    long preemptionsAtStart = 0;
    std::optional<std::chrono::steady_clock::time_point> blockedAt;
  };

  static int LoopLevel();
  // The loop is about to wait: time spent waiting in a modal loop is not
  // the outer event's.
  void AboutToBlock();
  void Begin(QObject* receiver, QEvent* event, int loopLevel);
  // Ends the current delivery's timing and writes its line when it was long.
  void End();
  // A nested loop runs: the outer delivery's time so far is reported like an
  // ended one, and its timing starts again when the loop returns.
  Delivery Pause();
  void Resume(Delivery outer);
  void Report(const Delivery& delivery);

  std::FILE* file_;
  QMetaObject::Connection aboutToBlock_;
  int depth_ = 0;
  Delivery current_;
  std::int64_t lines_ = 0;
};

// The program's application object: QApplication with the stall watch.
class KorvaneApplication final : public QApplication {
 public:
  KorvaneApplication(int& argc, char** argv);
  ~KorvaneApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;
  StallWatch* Watch() const { return watch_.get(); }
  void SetWatch(std::unique_ptr<StallWatch> watch);

 private:
  std::unique_ptr<StallWatch> watch_;
};

}  // namespace kv::ui
