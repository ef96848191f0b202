/*
 * Prepares the program's path and arguments ahead of time, and then, inside the signal handler,
 * starts a fresh process and feeds it the crash report through a pipe. PrepareCrashWindow must run
 * before any crash, since it fills the fixed buffers the hook reads. RunCrashWindow is the new
 * process's side: it reads standard input until the handler closes the pipe.
 */
#include "app/crash_window.h"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/crash_report.h"
#include "ui/text_dialog.h"

extern char** environ;

namespace kv::app {
namespace {

// Fixed buffers, because the handler may not allocate.
char programPath[PATH_MAX];
char windowOption[sizeof(kCrashWindowOption)];
char* windowArguments[3];

// Inside the signal handler: async-signal-safe calls only.
void StartCrashWindow(const char* text, std::size_t length, const char*) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  // A new process that fails to start must not end this one with SIGPIPE
  // before it has its crash exit code.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  const pid_t child = vfork();
  if (child == 0) {
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execve(programPath, windowArguments, environ);
    _exit(127);
  }
  // The parent drops the read end, so once the child is gone writes fail instead of blocking.
  close(pipeEnds[0]);
  // A negative child means vfork failed; the report is not written.
  if (child > 0) {
    while (length > 0) {
      const ssize_t written = write(pipeEnds[1], text, length);
      // Interrupted writes are retried; any other error or a zero write gives up.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      text += written;
      length -= static_cast<std::size_t>(written);
    }
  }
  close(pipeEnds[1]);
}

}  // namespace

bool PrepareCrashWindow() {
  const ssize_t length = readlink("/proc/self/exe", programPath, sizeof(programPath) - 1);
  // A result of sizeof - 1 may be truncated, so it is refused.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(programPath) - 1) return false;
  programPath[length] = '\0';
  // Copied into a writable array because execve takes non-const argument pointers.
  std::copy(std::begin(kCrashWindowOption), std::end(kCrashWindowOption), windowOption);
  windowArguments[0] = programPath;
  windowArguments[1] = windowOption;
  windowArguments[2] = nullptr;
  SetCrashReportHook(StartCrashWindow);
  return true;
}

int RunCrashWindow() {
  QFile input;
  QString text;
  if (input.open(stdin, QIODevice::ReadOnly)) text = QString::fromUtf8(input.readAll());
  ui::DText window("Ba-bah!", text, nullptr, "&Terminate");
  const QByteArray picture = qgetenv("KORVANE_CRASH_WINDOW_PICTURE");
  if (!picture.isEmpty()) {
    // A zero timer fires once exec has started the event loop and the window is drawn.
    QTimer::singleShot(0, &window, [&window, picture] {
      window.grab().save(QString::fromLocal8Bit(picture));
      window.Button()->click();
    });
  }
  window.exec();
  return kCrashExitCode;
}

}  // namespace kv::app
