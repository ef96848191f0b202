// The interface thread's stall log: an event that keeps the loop busy past
// the threshold leaves one line with what was handled; quick events, and the
// events a slow one handles inside itself, leave none.
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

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
      return slow();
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
  const QRegularExpression duration("^(\\d+\\.\\d) ms  ");
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = duration.match(line);
    QVERIFY2(match.hasMatch() && match.captured(1).toDouble() >= 5.0, qPrintable(line));
  }
  QVERIFY2(lines[0].endsWith("Paint to QObject \"listing\""), qPrintable(lines[0]));
  QVERIFY2(lines[1].endsWith("message 0x5e0b"), qPrintable(lines[1]));
  QVERIFY2(lines[2].endsWith("command 301 (KeyPress to QObject \"listing\")"), qPrintable(lines[2]));
  QVERIFY2(lines[3].endsWith("message 0x5e0d"), qPrintable(lines[3]));
}

QTEST_MAIN(StallWatchTest)
#include "stall_watch_test.moc"
