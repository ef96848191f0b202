// The crash report: what happens to a fault that no guard catches.
//
// InstallCrashReport puts the fault handlers in place (on an alternate
// stack, see signal_stack.h) and routes every unguarded SIGSEGV, SIGBUS,
// SIGFPE and SIGILL to the report. The handler, inside the signal:
//   1. when this thread is already writing a report, ends the process at once
//      with exit code 239; when another thread is, waits for it to end the
//      process (two faulting threads give one report);
//   2. collects the report text (crash_report_format.h) into a preallocated
//      buffer, reading memory only under the fault guard;
//   3. writes it to stderr and to the report file
//      <folder>/crash-YYYYMMDD-HHMMSS-<pid>.txt (UTC time, mode 0600), where
//      the folder is $XDG_STATE_HOME/korvane, by default
//      ~/.local/state/korvane, created when missing; then a line naming the
//      file goes to stderr;
//   4. calls the report hook, when one is set, with the text and the file's
//      path: the GUI uses it to show the report in a fresh process;
//   5. ends the process with exit code 238.
// Every step is async-signal-safe: no allocation, no stdio, no locks. What
// needs the environment or the loader (the folder, the image range) is
// worked out by InstallCrashReport beforehand.
//
// A stack overflow is reported only on threads that have an alternate signal
// stack: the installing thread gets one, other threads get one from their
// first guarded call or from EnsureAltSignalStack().
#pragma once

#include <cstddef>
#include <string>

namespace kv {

inline constexpr int kCrashExitCode = 238;
inline constexpr int kCrashWhileReportingExitCode = 239;

// Installs or refreshes the crash report (the folder is read from the
// environment again). False when the handlers could not be installed.
bool InstallCrashReport();

// Runs inside the signal handler after the report was written; it must be
// async-signal-safe. path is null when the file could not be written. A fault
// inside the hook ends the process with exit code 239.
using CrashReportHook = void (*)(const char* text, std::size_t length, const char* path);
void SetCrashReportHook(CrashReportHook hook);

// The folder that receives report files; empty when there is none (no
// $XDG_STATE_HOME and no $HOME). Valid after InstallCrashReport.
std::string CrashReportFolder();

}  // namespace kv
