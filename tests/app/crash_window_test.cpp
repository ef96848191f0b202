// The program as a process: the terminal options, the message without a
// display, and the crash path end to end — a parser library that faults on a
// thread of its own, outside every guard, ends the program with the crash
// exit code and a fresh process of the program shows the report window.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QProcessEnvironment DisplayFreeEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  environment.insert("HOME", home);
  environment.insert("XDG_CONFIG_HOME", home + "/config");
  environment.insert("XDG_STATE_HOME", home + "/state");
  return environment;
}

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

Run RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Run run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace

class CrashWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void terminalOptionsAnswerWithoutAWindow();
  void withoutADisplayItSaysHowToRunIt();
  void anUnguardedFaultShowsTheReportInANewProcess();
};

void CrashWindowTest::terminalOptionsAnswerWithoutAWindow() {
  QTemporaryDir home;
  const QProcessEnvironment environment = DisplayFreeEnvironment(home.path());
  const Run version = RunProgram(KORVANE_PROGRAM, {"--version"}, environment);
  QCOMPARE(version.exitCode, 0);
  QVERIFY2(version.out.startsWith("Korvane ") && version.out.contains("build 2506"), qPrintable(version.out));
  const Run help = RunProgram(KORVANE_PROGRAM, {"--help"}, environment);
  QCOMPARE(help.exitCode, 0);
  QVERIFY2(help.out.contains("Usage: korvane [FILE...]"), qPrintable(help.out));
}

void CrashWindowTest::withoutADisplayItSaysHowToRunIt() {
  QTemporaryDir home;
  const Run run = RunProgram(KORVANE_PROGRAM, {"some.exe"}, DisplayFreeEnvironment(home.path()));
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains("no display") && run.err.contains("xvfb-run") && run.err.contains("korvane-cli"),
           qPrintable(run.err));
}

void CrashWindowTest::anUnguardedFaultShowsTheReportInANewProcess() {
  // The program's folder is its parser folder: a copy of the program beside
  // the crashing parser library loads it at start.
  QTemporaryDir folder;
  const QString program = folder.filePath("korvane");
  QVERIFY(QFile::copy(KORVANE_PROGRAM, program));
  QVERIFY(QFile::copy(KORVANE_CRASH_PARSER, folder.filePath("thread_crash.kvn32")));
  const QString picture = QString(KORVANE_PICTURE_DIR) + "/crash_report.png";
  QFile::remove(picture);

  QProcessEnvironment environment = DisplayFreeEnvironment(folder.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("KORVANE_CRASH_WINDOW_PICTURE", picture);
  const Run run = RunProgram(program, {}, environment);
  QCOMPARE(run.exitCode, 238);
  QVERIFY2(run.err.contains("Exception: C0000005"), qPrintable(run.err));

  // The report file, and the window drawn by the new process.
  const QStringList reports = QDir(folder.filePath("state/korvane")).entryList({"crash-*.txt"}, QDir::Files);
  QCOMPARE(reports.size(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(picture), 30000);
  QImage image;
  QTRY_VERIFY_WITH_TIMEOUT(image.load(picture), 5000);
  QVERIFY(image.width() >= 240 && image.height() >= 120);
}

QTEST_GUILESS_MAIN(CrashWindowTest)
#include "crash_window_test.moc"
