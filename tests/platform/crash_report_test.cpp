/*
 * Tests the crash report in two layers: CollectCrashReport formatting a CrashContext into a
 * FixedText buffer, and the installed handler reacting to real faults. The formatting tests build
 * memory with mmap: a page that starts with the ELF signature poses as the program image, and a
 * two-page stack has its second page made inaccessible. They pass ReadWordGuarded as the reader,
 * so a read past the readable part ends the dump and does not crash the test. The process tests
 * fork a child through RunChild that installs the report, points XDG_STATE_HOME at a scratch
 * folder and faults. The parent then checks the stderr text, the report file and the exit code.
 * The last test checks only how the report folder is chosen from the environment.
 */
#include "platform/crash_report.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_helpers.h"
#include "platform/crash_report_format.h"
#include "platform/fault_guard.h"
#include "platform/fixed_text.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Formats a value as 16 uppercase hex digits with leading zeros, the width the report uses for
// addresses, registers and stack words.
std::string Hex16(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

TEST(FixedText, HexDecimalAndTruncation) {
  char buffer[64];
  FixedText text(buffer, sizeof buffer);
  // The second argument of AddHex is a minimum digit count, not a cap: UINT64_MAX with 8 still
  // prints all 16 digits, 0 with 1 prints one digit, and AddDecimal(7, 2) pads to 07.
  text.AddHex(0xABC, 8).Add(' ').AddHex(0, 1).Add(' ').AddHex(UINT64_MAX, 8).Add(' ').AddDecimal(7, 2);
  EXPECT_STREQ(text.Data(), "00000ABC 0 FFFFFFFFFFFFFFFF 07");
  EXPECT_FALSE(text.Truncated());
  char small[6];
  // Of six bytes, one is kept for the terminator, so Add stops after five characters and sets
  // Truncated.
  FixedText cut(small, sizeof small);
  cut.Add("abcdefgh");
  EXPECT_STREQ(cut.Data(), "abcde");
  EXPECT_EQ(cut.Length(), 5u);
  EXPECT_TRUE(cut.Truncated());
}

// Real memory laid out for a report: a fake image whose header carries the
// ELF signature, and a stack whose readable part ends at an inaccessible page.
class CrashReportFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    image_ = static_cast<std::uint8_t*>(
        mmap(nullptr, page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(image_, MAP_FAILED);
    // CollectCrashReport looks for this signature at the image base;
    // MissingElfSignatureEndsTheReport overwrites it to make the report end early.
    std::memcpy(image_, "\x7F" "ELF", 4);
    stack_ = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(stack_, MAP_FAILED);
    // Protecting the second page leaves exactly one readable stack page, so a word read at or past
    // stack_ + page_ faults and has to be caught by the guarded reader.
    ASSERT_EQ(mprotect(stack_ + page_, page_, PROT_NONE), 0);
    // The guarded reads in these tests rely on the fault handlers installed here.
    ASSERT_TRUE(InstallFaultHandlers());
  }
  void TearDown() override {
    munmap(image_, page_);
    munmap(stack_, 2 * page_);
  }
  std::uint64_t Base() const { return reinterpret_cast<std::uint64_t>(image_); }
  std::uint64_t End() const { return Base() + page_; }

  std::size_t page_ = 0;
  std::uint8_t* image_ = nullptr;
  std::uint8_t* stack_ = nullptr;
};

TEST_F(CrashReportFormat, AllLinesOfAFaultInsideTheImage) {
  // Six readable words before the inaccessible page.
  auto* words = reinterpret_cast<std::uint64_t*>(stack_ + page_ - 48);
  // Base()+0x123 and Base() lie in the image, while 0xDEADBEEF, 7 and End(), one past the image,
  // lie outside it; Base()+page_-1 is the last byte of the image.
  const std::uint64_t values[6] = {Base() + 0x123, 0xDEADBEEF, End(), Base(), 7, Base() + page_ - 1};
  std::memcpy(words, values, sizeof values);

  CrashContext context;
  context.code = kExceptionAccessViolation;
  context.address = Base() + 0x42;
  context.imageBase = Base();
  context.imageEnd = End();
  context.hasRegisters = true;
  // i % 15 + 1 keeps each multiplier between 1 and 15, so every register shows one repeated digit
  // over all 16 places, from 0x1111111111111111 up to 0xFFFFFFFFFFFFFFFF.
  for (int i = 0; i < kCrashRegisterCount; ++i) context.registers[i] = 0x1111111111111111ull * (i % 15 + 1);
  // rsp points at the six words and rip at the faulting address, as they would be in the context
  // of a real fault.
  context.registers[kRsp] = reinterpret_cast<std::uint64_t>(words);
  context.registers[kRip] = context.address;
  context.stackPointer = context.registers[kRsp];

  char buffer[8192];
  FixedText text(buffer, sizeof buffer);
  CollectCrashReport(context, ReadWordGuarded, text);

  const auto& r = context.registers;
  const std::uint64_t sp = context.stackPointer;
  std::string expected = "   Version: 0.0.0 x64\n";
  expected += " Imagebase: " + Hex16(Base()) + "\n";
  // An address inside the image is followed by its offset from the base in eight digits:
  // Base()+0x42 shows [00000042].
  expected += "   Address: " + Hex16(context.address) + " [00000042]\n";
  expected += " Exception: C0000005\n";
  expected += " rax: " + Hex16(r[kRax]) + "  rbx: " + Hex16(r[kRbx]) + "  rcx: " + Hex16(r[kRcx]) +
              "  rdx: " + Hex16(r[kRdx]) + "\n";
  expected += " rsi: " + Hex16(r[kRsi]) + "  rdi: " + Hex16(r[kRdi]) + "  rbp: " + Hex16(r[kRbp]) +
              "  rsp: " + Hex16(r[kRsp]) + "\n";
  expected += "  r8: " + Hex16(r[kR8]) + "   r9: " + Hex16(r[kR9]) + "  r10: " + Hex16(r[kR10]) +
              "  r11: " + Hex16(r[kR11]) + "\n";
  expected += " r12: " + Hex16(r[kR12]) + "  r13: " + Hex16(r[kR13]) + "  r14: " + Hex16(r[kR14]) +
              "  r15: " + Hex16(r[kR15]) + "\n";
  expected += " rip: " + Hex16(r[kRip]) + "\n";
  // A dump line holds four words in two pairs joined by ' - '; a word inside the image is shown as
  // its offset in brackets, any other word as plain hex after a space.
  expected += " " + Hex16(sp) + ":[0000000000000123] 00000000DEADBEEF - " + Hex16(End()) +
              " [0000000000000000]\n";
  // Reading stops at the inaccessible page after the sixth word, so the second line holds two
  // words and ends at the separator.
  expected += " " + Hex16(sp + 32) + ": 0000000000000007 [" + Hex16(page_ - 1) + "]-\n";
  EXPECT_EQ(std::string(text.Data(), text.Length()), expected);
}

TEST_F(CrashReportFormat, AddressOutsideTheImageFullDumpAndNoRegisters) {
  // The words start kCrashStackDumpBytes + 64 bytes before the protected page, which leaves eight
  // readable words past the dump limit, so a shorter dump can only come from that limit.
  auto* words = reinterpret_cast<std::uint64_t*>(stack_ + page_ - kCrashStackDumpBytes - 64);
  for (int i = 0; i < kCrashStackDumpBytes / 8 + 8; ++i) words[i] = i;
  CrashContext context;
  context.code = kExceptionIntDivideByZero;
  // End() + 5 lies outside the image, so the address line has no bracketed offset, only a trailing
  // space.
  context.address = End() + 5;
  // hasRegisters is not set here, and the checks below expect no register lines at all.
  context.stackPointer = reinterpret_cast<std::uint64_t>(words);
  context.imageBase = Base();
  context.imageEnd = End();
  char buffer[8192];
  FixedText text(buffer, sizeof buffer);
  CollectCrashReport(context, ReadWordGuarded, text);
  const std::string report(text.Data(), text.Length());

  EXPECT_NE(report.find("   Address: " + Hex16(End() + 5) + " \n"), std::string::npos) << report;
  EXPECT_NE(report.find(" Exception: C0000094\n"), std::string::npos);
  EXPECT_EQ(report.find(" rax: "), std::string::npos);
  // 512 bytes: 16 lines of four words, no more although more is readable.
  std::istringstream lines(report);
  std::string line;
  int dump_lines = 0;
  // A dump line starts with a space and a 16-digit address, which puts its colon at index 17; the
  // header lines have their colon earlier.
  while (std::getline(lines, line))
    if (line.size() > 18 && line[17] == ':') ++dump_lines;
  EXPECT_EQ(dump_lines, 16);
  // words[i] holds i, so the sixteenth line starts with word 60 (0x3C), 480 bytes past the stack
  // pointer.
  EXPECT_NE(report.find(" " + Hex16(context.stackPointer + 480) + ": 000000000000003C  000000000000003D - "),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("0000000000000040"), std::string::npos) << "the 65th word is not dumped";
}

TEST_F(CrashReportFormat, MissingElfSignatureEndsTheReport) {
  // Without the signature the report holds just one line naming the base, and nothing after it.
  std::memcpy(image_, "MZ\0\0", 4);
  CrashContext context;
  context.imageBase = Base();
  context.imageEnd = End();
  context.stackPointer = reinterpret_cast<std::uint64_t>(stack_);
  char buffer[1024];
  FixedText text(buffer, sizeof buffer);
  CollectCrashReport(context, ReadWordGuarded, text);
  EXPECT_EQ(std::string(text.Data()), " No ELF sign at " + Hex16(Base()) + "\n");
}

// HeaderThenFault is passed as a plain function pointer and gets no context, so the one address it
// reads normally comes from this global.
std::uint64_t g_readable_base = 0;
// Reads the image header properly, then faults like a broken collector would.
bool HeaderThenFault(std::uint64_t address, std::uint64_t* value) {
  // Every other address faults through null with no guard around it, inside the collector itself.
  if (address == g_readable_base) return ReadWordGuarded(address, value);
  *value = static_cast<std::uint64_t>(test::ReadThroughNull());
  return true;
}

TEST_F(CrashReportFormat, FaultWhileCollectingAddsAbort) {
  g_readable_base = Base();
  CrashContext context;
  context.code = kExceptionAccessViolation;
  context.imageBase = Base();
  context.imageEnd = End();
  context.stackPointer = reinterpret_cast<std::uint64_t>(stack_);
  char buffer[2048];
  FixedText text(buffer, sizeof buffer);
  CollectCrashReport(context, HeaderThenFault, text);
  const std::string report(text.Data(), text.Length());
  // The two final lines, exception and '  (abort)', are 31 characters together, so the report must
  // end right there: the first read after the header faults and ends the collection.
  EXPECT_EQ(report.rfind(" Exception: C0000005\n  (abort)\n"), report.size() - 31) << report;
  EXPECT_EQ(report.find("   Version: 0.0.0 x64\n"), 0u);
}

// ---- the real handler, in child processes ----

struct ChildResult {
  int exit_code = -1;
  std::string error_output;
  pid_t pid = 0;
};

// Runs body in a forked child with stderr captured and XDG_STATE_HOME set.
template <typename Body>
ChildResult RunChild(const std::string& state_home, Body body) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  ChildResult result;
  result.pid = fork();
  if (result.pid == 0) {
    close(pipe_ends[0]);
    // stderr is redirected into the pipe so that everything the handler writes reaches the parent.
    dup2(pipe_ends[1], STDERR_FILENO);
    // The variable is set in the child only, so each report file lands in the test's scratch
    // folder.
    setenv("XDG_STATE_HOME", state_home.c_str(), 1);
    body();
    // _exit leaves without running exit handlers or test teardown in the child; getting here means
    // the body did not end the process.
    _exit(0);
  }
  close(pipe_ends[1]);
  char chunk[4096];
  // The parent has closed its write end, so read returns 0 only after the child's copies are
  // closed, normally when the child ends.
  ssize_t got;
  while ((got = read(pipe_ends[0], chunk, sizeof chunk)) > 0) result.error_output.append(chunk, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(result.pid, &status, 0);
  // A child killed by a signal gets 1000 plus the signal number, which keeps it apart from every
  // normal exit status from 0 to 255.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return result;
}

std::uint64_t HexAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  // A missing label gives 0, which the callers reject where the value matters.
  if (at == std::string::npos) return 0;
  // strtoull reads hex digits up to the first character that is not one, so whatever follows the
  // number is ignored.
  return std::strtoull(text.c_str() + at + label.size(), nullptr, 16);
}

class CrashReportProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvane-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    state_home_ = pattern;
  }
  void TearDown() override { fs::remove_all(state_home_); }
  fs::path state_home_;
};

TEST_F(CrashReportProcess, UnguardedNullDereferenceWritesReportAndExits238) {
  const ChildResult child = RunChild(state_home_.string(), [] {
    InstallCrashReport();
    test::ReadThroughNull();
  });
  ASSERT_EQ(child.exit_code, kCrashExitCode) << child.error_output;
  const std::string& out = child.error_output;

  EXPECT_EQ(out.find("   Version: 0.0.0 x64\n"), 0u) << out;
  EXPECT_NE(out.find(" Exception: C0000005\n"), std::string::npos) << out;
  const std::uint64_t base = HexAfter(out, " Imagebase: ");
  const std::uint64_t address = HexAfter(out, "   Address: ");
  // The child was forked from this process, so its layout is ours.
  ASSERT_NE(base, 0u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(base), "\x7F" "ELF", 4), 0);
  EXPECT_TRUE(test::IsInsideReadThroughNull(address)) << out;
  char offset[64];
  // Builds the full address line the report should contain, the address and its offset from the
  // image base; for example base 0x400000 and address 0x401234 end in [00001234].
  std::snprintf(offset, sizeof offset, "%016" PRIX64 " [%08" PRIX64 "]\n", address, address - base);
  EXPECT_NE(out.find(offset), std::string::npos) << "expected " << offset << " in\n" << out;
  EXPECT_EQ(HexAfter(out, " rip: "), address);
  const std::uint64_t rsp = HexAfter(out, "  rsp: ");
  // The dump's first line must begin at the rsp value shown among the registers.
  EXPECT_NE(out.find("\n " + Hex16(rsp) + ":"), std::string::npos) << "dump starts at rsp\n" << out;
  // Return addresses into the test program lie on the stack and are marked.
  const std::string dump = out.substr(out.find("\n " + Hex16(rsp) + ":"));
  EXPECT_NE(dump.find('['), std::string::npos) << dump;

  // The same text went to the report file, which stderr names.
  const std::size_t saved = out.find("Crash report saved to ");
  ASSERT_NE(saved, std::string::npos) << out;
  // 22 is the length of "Crash report saved to ", so path is the rest of that line.
  const std::string path = out.substr(saved + 22, out.find('\n', saved) - saved - 22);
  EXPECT_EQ(fs::path(path).parent_path(), state_home_ / "korvane");
  EXPECT_NE(path.find("-" + std::to_string(child.pid) + ".txt"), std::string::npos) << path;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  // The file holds exactly the report text, the part of stderr before the "saved to" line.
  EXPECT_EQ(content.str(), out.substr(0, saved));
  // Only the owner's read and write bits may be set on the report file.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CrashReportProcess, CodesOfOtherFaultsAndFaultOnAnotherThread) {
  struct Row {
    const char* name;
    void (*fault)();
    const char* line;
  };
  // The thread row faults on a thread other than the one that installed the report and expects the
  // same handling.
  const Row rows[] = {
      {"divide", [] { test::DivideByZero(3); }, " Exception: C0000094\n"},
      {"ud2", [] { test::ExecuteUd2(); }, " Exception: C000001D\n"},
      {"thread", [] { std::thread([] { test::ReadThroughNull(); }).join(); }, " Exception: C0000005\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ChildResult child = RunChild(state_home_.string(), [&] {
      InstallCrashReport();
      row.fault();
    });
    EXPECT_EQ(child.exit_code, kCrashExitCode) << child.error_output;
    EXPECT_NE(child.error_output.find(row.line), std::string::npos) << child.error_output;
  }
}

TEST_F(CrashReportProcess, GuardedFaultIsNotAReport) {
  const ChildResult child = RunChild(state_home_.string(), [] {
    InstallCrashReport();
    FaultInfo fault;
    const bool finished = RunGuarded([] { test::ReadThroughNull(); }, &fault);
    // Status 7 means RunGuarded returned false and recorded an access violation; the handler must
    // then write nothing and create no report folder.
    _exit(!finished && fault.code == kExceptionAccessViolation ? 7 : 1);
  });
  EXPECT_EQ(child.exit_code, 7) << child.error_output;
  EXPECT_EQ(child.error_output, "");
  EXPECT_FALSE(fs::exists(state_home_ / "korvane"));
}

// Writes only through write(), marking whether a report path was passed and whether the text
// starts with a space, as the report's first line does.
void WritingHook(const char* text, std::size_t length, const char* path) {
  const char mark[] = "hook:";
  write(STDERR_FILENO, mark, sizeof mark - 1);
  write(STDERR_FILENO, path != nullptr ? "path" : "none", 4);
  write(STDERR_FILENO, length > 0 && text[0] == ' ' ? "+text" : "-text", 5);
}

void FaultingHook(const char*, std::size_t, const char*) { test::ReadThroughNull(); }

TEST_F(CrashReportProcess, HookSeesTheReportAndAFaultInsideItExits239) {
  ChildResult child = RunChild(state_home_.string(), [] {
    InstallCrashReport();
    SetCrashReportHook(WritingHook);
    test::ReadThroughNull();
  });
  EXPECT_EQ(child.exit_code, kCrashExitCode);
  EXPECT_NE(child.error_output.find("hook:path+text"), std::string::npos) << child.error_output;

  child = RunChild(state_home_.string(), [] {
    InstallCrashReport();
    SetCrashReportHook(FaultingHook);
    test::ReadThroughNull();
  });
  // A fault inside the hook ends the child with its own exit code rather than the usual crash
  // code.
  EXPECT_EQ(child.exit_code, kCrashWhileReportingExitCode) << child.error_output;
}

TEST_F(CrashReportProcess, UnwritableFolderStillReportsOnStderr) {
  // A regular file where the state folder should be makes creating the report folder fail.
  const std::string blocker = (state_home_ / "file").string();
  std::ofstream(blocker) << "x";  // a file where the folder should be
  const ChildResult child = RunChild(blocker, [] {
    InstallCrashReport();
    SetCrashReportHook(WritingHook);
    test::ReadThroughNull();
  });
  EXPECT_EQ(child.exit_code, kCrashExitCode);
  EXPECT_NE(child.error_output.find(" Exception: C0000005\n"), std::string::npos);
  EXPECT_EQ(child.error_output.find("Crash report saved to"), std::string::npos);
  // The hook still runs, and is given a null path because no file was saved.
  EXPECT_NE(child.error_output.find("hook:none"), std::string::npos) << child.error_output;
}

TEST(CrashReportDeathTest, UnguardedFaultEndsWithTheReport) {
  // The threadsafe style runs the death test in a fresh run of the test binary, so the child does
  // not inherit state from a fork of a process with other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern requires the first four report lines in order, including the eight-digit offset in
  // brackets.
  EXPECT_EXIT(
      {
        setenv("XDG_STATE_HOME", "/nonexistent-korvane-test", 1);
        InstallCrashReport();
        test::ReadThroughNull();
      },
      ::testing::ExitedWithCode(238), "   Version: 0\\.0\\.0 x64\n Imagebase: [0-9A-F]{16}\n"
                                      "   Address: [0-9A-F]{16} \\[[0-9A-F]{8}\\]\n Exception: C0000005\n");
}

TEST(CrashReport, FolderFollowsXdgStateHomeThenHome) {
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string saved_state = old_state ? old_state : "";
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  // Installing in this process changes only where reports go; no fault is raised.
  setenv("XDG_STATE_HOME", "/x/state", 1);
  InstallCrashReport();
  EXPECT_EQ(CrashReportFolder(), "/x/state/korvane");
  // A relative XDG_STATE_HOME is not used, so the folder falls back to HOME followed by
  // .local/state.
  setenv("XDG_STATE_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  InstallCrashReport();
  EXPECT_EQ(CrashReportFolder(), "/home/someone/.local/state/korvane");
  unsetenv("XDG_STATE_HOME");
  unsetenv("HOME");
  InstallCrashReport();
  // With neither variable set there is no folder, and the path is empty.
  EXPECT_EQ(CrashReportFolder(), "");
  if (old_state) setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
  // Resets the unhandled-fault handler to none before the test ends, since this test installs the
  // report in the test process itself.
  SetUnhandledFaultHandler(nullptr);
}

}  // namespace
}  // namespace kv
