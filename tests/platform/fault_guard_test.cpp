/*
 * Tests RunGuarded, which runs a body and returns true if it finished or false if a processor
 * fault stopped it, filling the optional FaultInfo. The faults come from the helpers: null reads,
 * integer division by zero, ud2, writes to read-only pages and endless recursion. The tests check
 * the reported code, signal and addresses, nesting, exceptions passing through, and separate
 * threads. A last table checks ExceptionCodeOfSignal, which turns a signal and its si_code into a
 * 32-bit exception code.
 */
#include "platform/fault_guard.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "fault_helpers.h"

namespace kv {
namespace {

TEST(FaultGuard, BodyThatReturnsIsNotAFault) {
  int calls = 0;
  FaultInfo fault;
  // Preset to a known value so the test can tell that a clean run writes nothing into the
  // FaultInfo.
  fault.code = 1234;
  EXPECT_TRUE(RunGuarded([&] { ++calls; }, &fault));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fault.code, 1234u) << "untouched when nothing faulted";
}

TEST(FaultGuard, NullDereferenceIsAnAccessViolationAndTheThreadGoesOn) {
  // Three rounds on one thread show that each recovery leaves the guard ready for the next fault
  // instead of working only once.
  for (int round = 0; round < 3; ++round) {
    FaultInfo fault;
    bool reached_end = false;
    EXPECT_FALSE(RunGuarded(
        [&] {
          test::ReadThroughNull();
          reached_end = true;
        },
        &fault));
    EXPECT_FALSE(reached_end);
    EXPECT_EQ(fault.code, kExceptionAccessViolation) << "round " << round;
    EXPECT_EQ(fault.signal, SIGSEGV);
    // The faulting data address is 0 because the read went through a null pointer, while address
    // holds where the faulting instruction lies.
    EXPECT_EQ(fault.dataAddress, 0u);
    EXPECT_TRUE(test::IsInsideReadThroughNull(fault.address))
        << std::hex << "address " << fault.address;
  }
  // Work after the faults still runs normally, including a fresh guard.
  int value = 0;
  EXPECT_TRUE(RunGuarded([&] { value = 42; }));
  EXPECT_EQ(value, 42);
}

TEST(FaultGuard, IntegerDivideByZero) {
  FaultInfo fault;
  EXPECT_FALSE(RunGuarded([] { test::DivideByZero(7); }, &fault));
  EXPECT_EQ(fault.code, kExceptionIntDivideByZero);
  EXPECT_EQ(fault.signal, SIGFPE);
}

TEST(FaultGuard, IllegalInstruction) {
  FaultInfo fault;
  EXPECT_FALSE(RunGuarded([] { test::ExecuteUd2(); }, &fault));
  EXPECT_EQ(fault.code, kExceptionIllegalInstruction);
  EXPECT_EQ(fault.signal, SIGILL);
}

TEST(FaultGuard, WriteToReadOnlyPageReportsTheTouchedAddress) {
  const long page = sysconf(_SC_PAGESIZE);
  void* memory = mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  // Offset 100 inside a page mapped read-only makes the reported data address differ from the page
  // start, so the test proves the exact touched byte is reported.
  auto* target = static_cast<char*>(memory) + 100;
  FaultInfo fault;
  EXPECT_FALSE(RunGuarded([&] { test::WriteByte(target, 1); }, &fault));
  EXPECT_EQ(fault.code, kExceptionAccessViolation);
  EXPECT_EQ(fault.dataAddress, reinterpret_cast<std::uintptr_t>(target));
  munmap(memory, page);
}

TEST(FaultGuard, NestedGuardsCatchAtTheInnermostAndOuterStaysArmed) {
  FaultInfo outer_fault;
  FaultInfo inner_fault;
  bool inner_result = true;
  bool after_inner = false;
  const bool outer_result = RunGuarded(
      [&] {
        // The inner guard catches its own fault and returns false, and the outer body goes on to
        // the next line.
        inner_result = RunGuarded([] { test::ReadThroughNull(); }, &inner_fault);
        after_inner = true;
        test::DivideByZero(1);  // now caught by the outer guard
      },
      &outer_fault);
  EXPECT_FALSE(inner_result);
  EXPECT_TRUE(after_inner);
  EXPECT_EQ(inner_fault.code, kExceptionAccessViolation);
  EXPECT_FALSE(outer_result);
  EXPECT_EQ(outer_fault.code, kExceptionIntDivideByZero);
}

TEST(FaultGuard, ExceptionPassesThroughAndLeavesNoStaleGuard) {
  // RunGuarded does not catch C++ exceptions: the throw reaches the caller unchanged.
  EXPECT_THROW(RunGuarded([] { throw std::runtime_error("x"); }), std::runtime_error);
  // A stale frame would make this fault jump into a dead stack frame.
  FaultInfo fault;
  EXPECT_FALSE(RunGuarded([] { test::ReadThroughNull(); }, &fault));
  EXPECT_EQ(fault.code, kExceptionAccessViolation);
}

TEST(FaultGuard, StackOverflowIsCaughtOnTheAlternateStack) {
  FaultInfo fault;
  // RecurseForever uses 256 bytes of stack per call until the stack runs out; that fault is still
  // reported with the access-violation code.
  EXPECT_FALSE(RunGuarded([] { test::RecurseForever(0); }, &fault));
  EXPECT_EQ(fault.code, kExceptionAccessViolation);
}

TEST(FaultGuard, ThreadsFaultIndependently) {
  std::atomic<int> caught{0};
  std::atomic<int> clean{0};
  auto worker = [&](int id) {
    for (int i = 0; i < 200; ++i) {
      FaultInfo fault;
      // The parity of i + id splits the work: workers 0 and 2 fault on even i and worker 1 on odd
      // i, so each worker faults 100 times and runs clean 100 times, giving 300 and 300 in total.
      if ((i + id) % 2 == 0) {
        if (!RunGuarded([] { test::ReadThroughNull(); }, &fault) &&
            fault.code == kExceptionAccessViolation)
          ++caught;
      } else {
        int value = 0;
        if (RunGuarded([&] { value = i; }, &fault) && value == i) ++clean;
      }
    }
  };
  std::thread a(worker, 0), b(worker, 1), c(worker, 2);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(caught.load(), 300);
  EXPECT_EQ(clean.load(), 300);
}

TEST(FaultGuard, ExceptionCodeTable) {
  struct Row {
    int signal, code;
    std::uint32_t expected;
  };
  // Each row pairs a signal and si_code with the code expected back; a SIGFPE sent by a user
  // (SI_USER) gets the same code as an integer divide by zero.
  const Row rows[] = {
      {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, 0xC0000005},
      {SIGBUS, BUS_OBJERR, 0xC0000006},   {SIGBUS, BUS_ADRERR, 0xC0000006},
      {SIGBUS, BUS_ADRALN, 0x80000002},   {SIGFPE, FPE_INTDIV, 0xC0000094},
      {SIGFPE, FPE_INTOVF, 0xC0000095},   {SIGFPE, FPE_FLTDIV, 0xC000008E},
      {SIGFPE, FPE_FLTINV, 0xC0000090},   {SIGFPE, SI_USER, 0xC0000094},
      {SIGILL, ILL_ILLOPN, 0xC000001D},   {SIGILL, ILL_PRVOPC, 0xC0000096},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ExceptionCodeOfSignal(row.signal, row.code), row.expected)
        << "signal " << row.signal << " code " << row.code;
}

}  // namespace
}  // namespace kv
