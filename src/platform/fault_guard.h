// The per-thread fault guard: structured exception handling for Linux.
//
// RunGuarded runs a callable. When a SIGSEGV, SIGBUS, SIGFPE or SIGILL is
// raised on the calling thread while it runs, control returns to RunGuarded,
// which reports the fault with a Windows-style exception code, the address of
// the faulting instruction and, for memory faults, the address that was
// touched; the rest of the process goes on. Guards nest: a fault returns to the
// innermost guard of its thread. Faults on threads that are not inside a guard
// go to the unhandled-fault handler (the crash report) or, when none is set, to
// whatever handler was installed before ours (the default action ends the
// process).
//
// Codes (signal, si_code -> code):
//   SIGSEGV                       C0000005 access violation
//   SIGBUS  (other)               C0000006 in-page error (a mapped file that
//                                 shrank or failed to read: Windows reports
//                                 the same case with this code)
//   SIGBUS  BUS_ADRALN            80000002 datatype misalignment
//   SIGFPE  FPE_INTDIV (or other) C0000094 integer divide by zero
//   SIGFPE  FPE_INTOVF            C0000095 integer overflow
//   SIGFPE  FPE_FLTDIV/OVF/UND/RES/INV/SUB  C000008E/91/93/8F/90/8C
//   SIGILL  ILL_PRVOPC/ILL_PRVREG C0000096 privileged instruction
//   SIGILL  (other)               C000001D illegal instruction
// The x86 divide error covers both a zero divisor and a quotient overflow and
// Linux reports both as FPE_INTDIV, so both come back as C0000094.
//
// The rules for guarded code: a fault abandons the frames between the fault
// and the guard without running destructors and without leaving locks, so a
// guarded callable keeps owning objects and held locks out of the frames that
// may fault (plug-in code written in C, raw memory copies). C++ exceptions
// pass through a guard unchanged. Guarded code costs a register save and two
// thread-local stores per call (no system call; a few nanoseconds).
//
// With AddressSanitizer: the sanitizer installs SIGSEGV/SIGBUS/SIGFPE handlers
// at start-up; ours replace them (the sanitizer allows that by default,
// allow_user_segv_handler=1), so guards and the crash report behave the same
// in sanitizer builds, and a fault outside any guard without a crash report
// goes to the sanitizer's handler, which prints its own report. Code that
// faults on purpose (tests) must be compiled without sanitizer checks, or the
// sanitizer reports the bad access before the processor faults.
#pragma once

#include <signal.h>

#include <cstdint>
#include <memory>
#include <type_traits>

namespace kv {

inline constexpr std::uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr std::uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr std::uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr std::uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr std::uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr std::uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;

struct FaultInfo {
  std::uint32_t code = 0;          // Windows-style exception code
  int signal = 0;                  // the signal that carried the fault
  std::uintptr_t address = 0;      // the faulting instruction
  std::uintptr_t dataAddress = 0;  // the address touched (SIGSEGV, SIGBUS); else the kernel's si_addr
};

// The exception code of a fault signal and its si_code (table above).
std::uint32_t ExceptionCodeOfSignal(int signal, int signal_code);

// Fills a FaultInfo from what a signal handler receives.
FaultInfo DescribeFault(int signal, const siginfo_t* info, const void* ucontext);

// Installs the process-wide fault handlers once (idempotent, thread-safe).
// RunGuarded and the crash report call it; false when sigaction failed.
bool InstallFaultHandlers();

// Called for a fault outside every guard. It runs inside the signal handler,
// on the alternate stack, and must be async-signal-safe; when it returns the
// fault goes on to the handler that was installed before ours.
using UnhandledFaultHandler = void (*)(int signal, siginfo_t* info, void* ucontext);
void SetUnhandledFaultHandler(UnhandledFaultHandler handler);

// Runs body(context). True when it returned; false when a fault ended it, with
// *fault filled (fault may be null).
bool RunGuarded(void (*body)(void*), void* context, FaultInfo* fault);

// The same without the per-thread set-up (handlers, alternate stack), for use
// inside a signal handler where only async-signal-safe work is allowed. The
// handlers must already be installed.
bool RunGuardedInHandler(void (*body)(void*), void* context, FaultInfo* fault);

template <typename Body>
bool RunGuarded(Body&& body, FaultInfo* fault = nullptr) {
  using Callable = std::remove_reference_t<Body>;
  auto* target = const_cast<std::remove_const_t<Callable>*>(std::addressof(body));
  return RunGuarded([](void* context) { (*static_cast<decltype(target)>(context))(); },
                    static_cast<void*>(target), fault);
}

}  // namespace kv
