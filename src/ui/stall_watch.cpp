/*
 * Times each event the interface thread delivers through KorvaneApplication::notify and appends
 * one line to the file named by KORVANE_STALL_LOG for any delivery longer than kThreshold. Begin
 * and End bracket a delivery, and depth_ counts how deeply deliveries are nested. Pause reports
 * the current delivery and hands back its record; Resume reinstates such a record with fresh start
 * counters. The dispatcher's aboutToBlock signal stamps blockedAt, so a delivery's time ends where
 * the thread first starts waiting. Handlers can label the running event through Scope, which
 * writes to a shared static string.
 */
#include "ui/stall_watch.h"

#include <QAbstractEventDispatcher>
#include <QMetaEnum>
#include <QThread>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <utility>

#include <sys/resource.h>

#include "ui/window_events.h"

namespace kv::ui {
namespace {

// What the outermost event is doing, as Scope named it.
QString& CurrentScope() {
  // A function-local static shared by every Scope and by the watch.
  static QString scope;
  return scope;
}

// The interface thread's processor time so far.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // For example, 2 s and 500,000,000 ns give 2500 ms.
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The times the interface thread went to sleep (a lock, a read) and was
// pre-empted so far.
std::pair<long, long> ThreadSwitches() {
  rusage usage{};
  // If the call fails, zeros are returned.
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return {0, 0};
  return {usage.ru_nvcsw, usage.ru_nivcsw};
}

}  // namespace

std::unique_ptr<StallWatch> StallWatch::FromEnvironment() {
  const char* path = std::getenv("KORVANE_STALL_LOG");
  // An unset or empty variable turns the watch off.
  if (path == nullptr || path[0] == '\0') return nullptr;
  // Opened in append mode, so earlier logs are kept.
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) {
    std::fprintf(stderr, "korvane: KORVANE_STALL_LOG: cannot open %s for appending\n", path);
    return nullptr;
  }
  return std::make_unique<StallWatch>(file);
}

StallWatch::StallWatch(std::FILE* file) : file_(file) {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    // The connection is stored so the destructor can cut it before this object goes away, because
    // the lambda captures this.
    aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { AboutToBlock(); });
  }
}

StallWatch::~StallWatch() {
  QObject::disconnect(aboutToBlock_);
  std::fclose(file_);
}

void StallWatch::AboutToBlock() {
  // Only the first block inside a delivery is stamped; blocks outside any delivery are ignored.
  if (depth_ > 0 && !current_.blockedAt) current_.blockedAt = std::chrono::steady_clock::now();
}

StallWatch::Scope::Scope(const char* what) { CurrentScope() = what; }

StallWatch::Scope::Scope(const char* what, int number) { CurrentScope() = QString("%1 %2").arg(what).arg(number); }

int StallWatch::LoopLevel() { return QThread::currentThread()->loopLevel(); }

void StallWatch::Begin(QObject* receiver, QEvent* event, int loopLevel) {
  ++depth_;
  CurrentScope().clear();
  current_.type = static_cast<int>(event->type());
  // Message events record their message id; every other event records 0.
  current_.message = event->type() == kMessageEvent ? static_cast<MessageEvent*>(event)->GetMessage().id : 0;
  current_.receiverClass = receiver != nullptr ? receiver->metaObject()->className() : nullptr;
  current_.receiverName = receiver != nullptr ? receiver->objectName() : QString();
  current_.loopLevel = loopLevel;
  // Every counter restarts here, so nothing carries over from an earlier delivery.
  current_.blockedAt.reset();
  current_.start = std::chrono::steady_clock::now();
  current_.cpuStartMs = ThreadCpuMs();
  std::tie(current_.sleepsAtStart, current_.preemptionsAtStart) = ThreadSwitches();
}

void StallWatch::End() {
  --depth_;
  // Taken at the end, because the handler may set the scope at any point during delivery.
  current_.scope = CurrentScope();
  Report(current_);
  CurrentScope().clear();
}

StallWatch::Delivery StallWatch::Pause() {
  current_.scope = CurrentScope();
  Report(current_);
  return current_;
}

void StallWatch::Resume(Delivery outer) {
  current_ = std::move(outer);
  CurrentScope() = current_.scope;
  // The restarted counters make the resumed part measured on its own.
  current_.blockedAt.reset();
  current_.start = std::chrono::steady_clock::now();
  current_.cpuStartMs = ThreadCpuMs();
  std::tie(current_.sleepsAtStart, current_.preemptionsAtStart) = ThreadSwitches();
}

void StallWatch::Report(const Delivery& delivery) {
  // The delivery counts as ending at its first block if there was one. For example, a start at t,
  // a block at t+40 ms and a report at t+900 ms give 40 ms.
  const auto end = delivery.blockedAt.value_or(std::chrono::steady_clock::now());
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(end - delivery.start);
  // Deliveries at or below the threshold write nothing.
  if (took <= kThreshold) return;
  QString what;
  if (delivery.type == kMessageEvent) {
    // The id is written as four hex digits, zero-padded: 26 becomes 001a.
    what = QString("message 0x%1").arg(delivery.message, 4, 16, QChar('0'));
  } else {
    // valueToKey returns null for types outside the enum, which then appear by number.
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(delivery.type);
    what = name != nullptr ? QString(name) : QString("event %1").arg(delivery.type);
    if (delivery.receiverClass != nullptr) what += QString(" to ") + delivery.receiverClass;
    if (!delivery.receiverName.isEmpty()) what += " \"" + delivery.receiverName + "\"";
  }
  if (!delivery.scope.isEmpty()) what = delivery.scope + " (" + what + ")";
  // Switch counts are reported as differences from their values at the start.
  const auto [sleeps, preemptions] = ThreadSwitches();
  std::fprintf(file_, "%.1f ms  %s  [%.1f ms on the processor, %ld waits, %ld pre-emptions]\n",
               static_cast<double>(took.count()) / 1000.0, what.toUtf8().constData(), ThreadCpuMs() - delivery.cpuStartMs,
               sleeps - delivery.sleepsAtStart, preemptions - delivery.preemptionsAtStart);
  // Flushed after each line so it reaches the file at once.
  std::fflush(file_);
  ++lines_;
}

KorvaneApplication::KorvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv), watch_(StallWatch::FromEnvironment()) {}

KorvaneApplication::~KorvaneApplication() = default;

void KorvaneApplication::SetWatch(std::unique_ptr<StallWatch> watch) { watch_ = std::move(watch); }

bool KorvaneApplication::notify(QObject* receiver, QEvent* event) {
  // Only the interface thread's loop is watched; objects of other threads
  // (none of ours, but Qt's own) pass through untimed.
  if (watch_ == nullptr || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
  return watch_->Watch(receiver, event, [&] { return QApplication::notify(receiver, event); });
}

}  // namespace kv::ui
