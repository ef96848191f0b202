/*
 * Reports a fatal signal. InstallCrashReport records the executable's address range and the report
 * folder, prepares the alternate stack and registers OnUnhandledFault. When a fault is not handled
 * elsewhere, OnUnhandledFault lets one thread build the report into static buffers, write it to
 * stderr and a file, pass it to the hook, and exit. All storage the handler needs is global and
 * made beforehand, so the handler itself only formats into fixed buffers and makes system calls.
 */
#include "platform/crash_report.h"

#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/crash_report_format.h"
#include "platform/fault_guard.h"
#include "platform/fixed_text.h"
#include "platform/signal_stack.h"

namespace kv {
namespace {

constexpr std::size_t kReportCapacity = 16384;
// Room for the folder plus the crash file name appended to it.
constexpr std::size_t kPathCapacity = PATH_MAX + 64;

// Everything the handler touches is made before it runs.
char g_report[kReportCapacity];
char g_folder[PATH_MAX];
char g_path[kPathCapacity];
std::uint64_t g_image_base = 0;
std::uint64_t g_image_end = 0;
// Atomic so a hook set from any thread is seen whole by the handler.
std::atomic<CrashReportHook> g_hook{nullptr};
// The thread id of the thread writing a report, 0 while none is.
std::atomic<pid_t> g_reporting_thread{0};

// Takes the lowest and highest address of the loadable segments. The start is rounded down to a
// page, using 4096 when the page size is unknown; for example, 0x401234 with 4096-byte pages
// becomes 0x401000. The range stays 0..0 when nothing is loadable.
int FindMainImage(dl_phdr_info* info, std::size_t, void* opaque) {
  auto* range = static_cast<std::uint64_t*>(opaque);
  std::uint64_t low = UINT64_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    const std::uint64_t start = info->dlpi_addr + header.p_vaddr;
    if (start < low) low = start;
    if (start + header.p_memsz > high) high = start + header.p_memsz;
  }
  if (low < high) {
    const long page = sysconf(_SC_PAGESIZE);
    range[0] = low & ~static_cast<std::uint64_t>(page > 0 ? page - 1 : 4095);
    range[1] = high;
  }
  // A nonzero return stops the iteration after the first object.
  return 1;  // the first object is the executable itself
}

// The folder is $XDG_STATE_HOME/korvane, else $HOME/.local/state/korvane. An empty result, from a
// missing, relative or too long path, means no report file is written.
void ComputeFolder() {
  g_folder[0] = '\0';
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const char* base = nullptr;
  const char* tail = nullptr;
  // The XDG rules ignore a relative path.
  if (state != nullptr && state[0] == '/') {
    base = state;
    tail = "/korvane";
  } else if (home != nullptr && home[0] == '/') {
    base = home;
    tail = "/.local/state/korvane";
  } else {
    return;
  }
  if (std::strlen(base) + std::strlen(tail) >= sizeof g_folder) return;
  std::strcpy(g_folder, base);
  std::strcat(g_folder, tail);
}

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Creates each parent in turn by briefly cutting the path at each slash, then the full path, each
// with mode 0700. Folders that already exist are accepted. The buffer is changed while this runs,
// which is why the caller passes a copy of g_folder.
bool MakeFolders(char* path) {
  for (char* p = path + 1; *p != '\0'; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    const int result = mkdir(path, 0700);
    *p = '/';
    if (result != 0 && errno != EEXIST) return false;
  }
  return mkdir(path, 0700) == 0 || errno == EEXIST;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int* year, int* month, int* day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  *day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(year_of_era + era * 400 + (*month <= 2 ? 1 : 0));
}

// Writes the report file; returns its path in g_path, or null.
const char* SaveReport(const FixedText& report) {
  if (g_folder[0] == '\0') return nullptr;
  char folder[PATH_MAX];
  std::memcpy(folder, g_folder, sizeof folder);
  if (!MakeFolders(folder)) return nullptr;

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t seconds = now.tv_sec;
  // Floor division, so times before 1970 still give a time of day from 0 to 86399. For example, -1
  // second gives day -1 and 86399 seconds into the day.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t in_day = seconds - days * 86400;
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);

  FixedText path(g_path, sizeof g_path);
  path.Add(g_folder).Add("/crash-");
  // The name is crash-YYYYMMDD-HHMMSS-<pid>.txt, with the time in UTC because no time zone is
  // applied.
  path.AddDecimal(static_cast<std::uint64_t>(year), 4).AddDecimal(month, 2).AddDecimal(day, 2).Add('-');
  path.AddDecimal(static_cast<std::uint64_t>(in_day / 3600), 2)
      .AddDecimal(static_cast<std::uint64_t>(in_day / 60 % 60), 2)
      .AddDecimal(static_cast<std::uint64_t>(in_day % 60), 2);
  path.Add('-').AddDecimal(static_cast<std::uint64_t>(getpid())).Add(".txt");
  // A truncated path would name a different file, so no file is written.
  if (path.Truncated()) return nullptr;

  // O_EXCL never overwrites an existing file, and O_NOFOLLOW refuses a link at the final name. A
  // failed open just leaves the report on stderr.
  const int fd = open(g_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  WriteAll(fd, report.Data(), report.Length());
  fsync(fd);
  close(fd);
  return g_path;
}

CrashContext ContextOf(int signal, siginfo_t* info, void* ucontext) {
  const FaultInfo fault = DescribeFault(signal, info, ucontext);
  CrashContext context;
  context.code = fault.code;
  context.address = fault.address;
  context.imageBase = g_image_base;
  context.imageEnd = g_image_end;
#if defined(__x86_64__)
  if (ucontext != nullptr) {
    const greg_t* g = static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs;
    // Fixes the order of the registers in the report and independent of the ucontext layout. The
    // stack pointer is then read back from that order.
    constexpr int kOrder[kCrashRegisterCount] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI,
                                                 REG_RBP, REG_RSP, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                                 REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
    for (int i = 0; i < kCrashRegisterCount; ++i)
      context.registers[i] = static_cast<std::uint64_t>(g[kOrder[i]]);
    context.hasRegisters = true;
    context.stackPointer = context.registers[kRsp];
  }
#endif
  return context;
}

void OnUnhandledFault(int signal, siginfo_t* info, void* ucontext) {
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t reporting = 0;
  // The first thread to fault claims reporting. If the reporting thread itself faults again, it
  // exits with its own code instead of recursing. Any other thread waits until the reporter ends
  // the process.
  if (!g_reporting_thread.compare_exchange_strong(reporting, self)) {
    if (reporting == self) _exit(kCrashWhileReportingExitCode);
    for (;;) pause();  // the reporting thread ends the process
  }
  const CrashContext context = ContextOf(signal, info, ucontext);
  FixedText report(g_report, sizeof g_report);
  CollectCrashReport(context, ReadWordGuarded, report);
  // stderr gets the report first, so it appears even if saving the file fails.
  WriteAll(STDERR_FILENO, report.Data(), report.Length());
  const char* path = SaveReport(report);
  if (path != nullptr) {
    WriteAll(STDERR_FILENO, "Crash report saved to ", 22);
    WriteAll(STDERR_FILENO, path, std::strlen(path));
    WriteAll(STDERR_FILENO, "\n", 1);
  }
  // The hook runs last and receives a null path when no file was saved.
  if (CrashReportHook hook = g_hook.load(std::memory_order_acquire)) hook(report.Data(), report.Length(), path);
  // _exit skips atexit handlers and stream flushing, which may not be in a usable state after a
  // fault.
  _exit(kCrashExitCode);
}

}  // namespace

// The image range and folder are computed before the handler is registered, because the handler
// only reads them. The handler is set before the fault handlers are installed, so the first fault
// already finds it. The result is whatever InstallFaultHandlers returns.
bool InstallCrashReport() {
  std::uint64_t range[2] = {0, 0};
  dl_iterate_phdr(FindMainImage, range);
  g_image_base = range[0];
  g_image_end = range[1];
  ComputeFolder();
  EnsureAltSignalStack();
  SetUnhandledFaultHandler(OnUnhandledFault);
  return InstallFaultHandlers();
}

void SetCrashReportHook(CrashReportHook hook) { g_hook.store(hook, std::memory_order_release); }

// Empty when no folder could be formed, in which case no report file is written.
std::string CrashReportFolder() { return g_folder; }

}  // namespace kv
