// The crash report window: a fault that no guard catches ends the program
// through the crash report (platform/crash_report.h); its hook starts a fresh
// process of the program that shows the report in the text window "Ba-bah!"
// with the button "&Terminate".
//
// PrepareCrashWindow works out everything the hook needs before any crash
// (the program's path, the new process's arguments), because the hook runs
// inside the signal handler: it only makes a pipe, starts the new process
// with vfork and execve, and writes the report into the pipe, which is the new
// process's standard input. The new process is the program started with
// kCrashWindowOption; RunCrashWindow reads the report from standard input,
// shows it and returns the crash exit code when the window is closed.
#pragma once

namespace kv::app {

inline constexpr char kCrashWindowOption[] = "--crash-report-window";

// False when the program's own path cannot be found (the report is then
// written to stderr and the report file only).
bool PrepareCrashWindow();

// The new process's part; needs a QApplication. When the environment variable
// KORVANE_CRASH_WINDOW_PICTURE names a file, the window is drawn into it and
// closed at once, as if "&Terminate" were pressed (for the tests, which have
// no one to press it).
int RunCrashWindow();

}  // namespace kv::app
