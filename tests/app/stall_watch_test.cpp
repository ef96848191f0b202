// The interface thread's stall log: an event that keeps the loop busy past
// the threshold leaves one line with what was handled and how much of it the
// thread spent on the processor; quick events, and the events a slow one
// handles inside itself, leave none.
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <thread>
#include <vector>

#include "ui/stall_watch.h"
#include "ui/window_events.h"

using kv::ui::StallWatch;

class StallWatchTest : public QObject {
  Q_OBJECT

 private slots:
  void slowEventsLeaveOneLineEachWithWhatWasHandled();
};

void StallWatchTest::slowEventsLeaveOneLineEachWithWhatWasHandled() {
  QTemporaryDir dir;
  const QString path = dir.filePath("stalls.log");
  {
    StallWatch watch(std::fopen(path.toLocal8Bit().constData(), "a"));
    QObject target;
    target.setObjectName("listing");
    const auto slow = [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(12));
      return true;
    };
    QEvent paint(QEvent::Paint);
    QVERIFY(watch.Watch(&target, &paint, [] { return true; }));
    QCOMPARE(watch.LinesWritten(), 0);

    // A slow paint with a slow event inside it (a dialog's loop): one line.
    watch.Watch(&target, &paint, [&] {
      QEvent inner(QEvent::Timer);
      watch.Watch(&target, &inner, slow);
      return true;
    });
    QCOMPARE(watch.LinesWritten(), 1);

    kv::ui::MessageEvent message(kv::Message{0x5E0B, 0, 0}, kv::Route::kWindow);
    watch.Watch(&target, &message, slow);
    QEvent key(QEvent::KeyPress);
    watch.Watch(&target, &key, [&] {
      const StallWatch::Scope scope("command", 301);
      // Working, not waiting: 12 ms of the thread's own processor time.
      timespec start{};
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
      do {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      } while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 12000000L);
      return true;
    });
    QCOMPARE(watch.LinesWritten(), 3);

    // A modal loop inside a quick event runs the interface again: only its
    // slow event is a stall, not the event that opened it.
    QEvent click(QEvent::MouseButtonPress);
    watch.Watch(&target, &click, [&] {
      QEventLoop modal;
      // The modal loop waits a while first: waiting is no stall.
      QTimer::singleShot(30, &modal, [&] {
        kv::ui::MessageEvent inner(kv::Message{0x5E0D, 0, 0}, kv::Route::kWindow);
        watch.Watch(&target, &inner, slow);
        modal.quit();
      });
      modal.exec();
      return true;
    });
    QCOMPARE(watch.LinesWritten(), 4);
  }
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 4);
  const QRegularExpression parts("^(\\d+\\.\\d) ms  (.*)  \\[(\\d+\\.\\d) ms on the processor, (\\d+) waits, \\d+ pre-emptions\\]$");
  QStringList handled;
  std::vector<double> processor;
  std::vector<int> waits;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = parts.match(line);
    QVERIFY2(match.hasMatch() && match.captured(1).toDouble() >= 5.0, qPrintable(line));
    handled << match.captured(2);
    processor.push_back(match.captured(3).toDouble());
    waits.push_back(match.captured(4).toInt());
  }
  QCOMPARE(handled, QStringList({"Paint to QObject \"listing\"", "message 0x5e0b",
                                 "command 301 (KeyPress to QObject \"listing\")", "message 0x5e0d"}));
  // The sleeping events waited; the command worked.
  for (int i : {0, 1, 3}) {
    QVERIFY2(processor[static_cast<std::size_t>(i)] < 4.0 && waits[static_cast<std::size_t>(i)] >= 1, qPrintable(lines[i]));
  }
  QVERIFY2(processor[2] >= 11.9 && waits[2] == 0, qPrintable(lines[2]));
}

QTEST_MAIN(StallWatchTest)
#include "stall_watch_test.moc"
