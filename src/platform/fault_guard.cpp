#include "platform/fault_guard.h"

#include <setjmp.h>
#include <ucontext.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/signal_stack.h"

namespace kv {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct GuardFrame {
  sigjmp_buf resume;
  GuardFrame* outer;
  FaultInfo fault;
};

// The innermost guard of this thread. A plain pointer with static TLS, so the
// signal handler reads it without any allocation or lazy initialisation.
constinit thread_local GuardFrame* t_innermost
    __attribute__((tls_model("initial-exec"))) = nullptr;

std::atomic<UnhandledFaultHandler> g_unhandled{nullptr};
std::atomic<bool> g_installed{false};
struct sigaction g_previous[sizeof kFaultSignals / sizeof kFaultSignals[0]];

int SignalIndex(int signal) {
  for (int i = 0; i < static_cast<int>(sizeof kFaultSignals / sizeof kFaultSignals[0]); ++i)
    if (kFaultSignals[i] == signal) return i;
  return -1;
}

// Hands the fault to the handler that was there before ours. For the default
// action the signal is reset and, for a fault raised by an instruction, the
// instruction runs again on return and ends the process the usual way.
void PassOn(int signal, siginfo_t* info, void* ucontext) {
  const int index = SignalIndex(signal);
  if (index < 0) return;
  const struct sigaction& previous = g_previous[index];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, ucontext);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
      previous.sa_handler != nullptr) {
    previous.sa_handler(signal);
    return;
  }
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);  // sent, not raised by an instruction
}

extern "C" void OnFaultSignal(int signal, siginfo_t* info, void* ucontext) {
  const int saved_errno = errno;
  GuardFrame* frame = t_innermost;
  if (frame != nullptr) {
    frame->fault = DescribeFault(signal, info, ucontext);
    t_innermost = frame->outer;
    siglongjmp(frame->resume, 1);
  }
  if (UnhandledFaultHandler handler = g_unhandled.load(std::memory_order_acquire))
    handler(signal, info, ucontext);
  PassOn(signal, info, ucontext);
  errno = saved_errno;
}

}  // namespace

std::uint32_t ExceptionCodeOfSignal(int signal, int signal_code) {
  switch (signal) {
    case SIGSEGV:
      return kExceptionAccessViolation;
    case SIGBUS:
      return signal_code == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGFPE:
      switch (signal_code) {
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFltDivideByZero;
        case FPE_FLTOVF: return kExceptionFltOverflow;
        case FPE_FLTUND: return kExceptionFltUnderflow;
        case FPE_FLTRES: return kExceptionFltInexactResult;
        case FPE_FLTINV: return kExceptionFltInvalidOperation;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionIntDivideByZero;
      }
    case SIGILL:
      return signal_code == ILL_PRVOPC || signal_code == ILL_PRVREG
                 ? kExceptionPrivilegedInstruction
                 : kExceptionIllegalInstruction;
    default:
      return kExceptionAccessViolation;
  }
}

FaultInfo DescribeFault(int signal, const siginfo_t* info, const void* ucontext) {
  FaultInfo fault;
  fault.signal = signal;
  fault.code = ExceptionCodeOfSignal(signal, info != nullptr ? info->si_code : 0);
  if (info != nullptr) fault.dataAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
#if defined(__x86_64__)
  if (ucontext != nullptr)
    fault.address = static_cast<std::uintptr_t>(
        static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs[REG_RIP]);
  else
    fault.address = fault.dataAddress;
#else
  (void)ucontext;
  fault.address = fault.dataAddress;
#endif
  return fault;
}

bool InstallFaultHandlers() {
  if (g_installed.load(std::memory_order_acquire)) return true;
  static std::mutex install_mutex;
  std::lock_guard<std::mutex> hold(install_mutex);
  if (g_installed.load(std::memory_order_relaxed)) return true;
  struct sigaction action{};
  action.sa_sigaction = OnFaultSignal;
  // SA_NODEFER: a fault inside the handler (the crash report reading a bad
  // stack word) must reach the handler again instead of killing the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
    if (sigaction(kFaultSignals[i], &action, &g_previous[i]) != 0) return false;
  }
  g_installed.store(true, std::memory_order_release);
  return true;
}

void SetUnhandledFaultHandler(UnhandledFaultHandler handler) {
  g_unhandled.store(handler, std::memory_order_release);
}

bool RunGuardedInHandler(void (*body)(void*), void* context, FaultInfo* fault) {
  GuardFrame frame;
  frame.outer = t_innermost;
  frame.fault = FaultInfo{};
  // No signal mask is saved: the handler runs with SA_NODEFER and an empty
  // sa_mask, so jumping out of it leaves the mask as it was, and saving the
  // mask would cost a system call per guarded call.
  if (sigsetjmp(frame.resume, 0) != 0) {
    if (fault != nullptr) *fault = frame.fault;
    return false;
  }
  t_innermost = &frame;
  try {
    body(context);
  } catch (...) {
    t_innermost = frame.outer;
    throw;
  }
  t_innermost = frame.outer;
  return true;
}

bool RunGuarded(void (*body)(void*), void* context, FaultInfo* fault) {
  InstallFaultHandlers();
  EnsureAltSignalStack();
  return RunGuardedInHandler(body, context, fault);
}

}  // namespace kv
