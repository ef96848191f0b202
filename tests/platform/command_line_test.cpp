/*
 * Tests how CommandLine splits arguments into files and options, and the exit value that
 * ExitCodeStore derives from a stored code. UsageCases runs one table of argument lists through
 * the vector form of Parse. It checks the result, error reason, usage message and file count
 * together; no option names are passed there, so each option in those rows is reported
 * unrecognised. The second test uses the argc/argv form with known names and shows that a new
 * Parse discards what the earlier one found.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/exit_code.h"

namespace kv {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, UsageCases) {
  struct Row {
    const char* name;
    Args arguments;
    bool ok;
    int reason;
    std::size_t files;
  };
  // Eight files is the largest count accepted; nine copies the eight and adds one more to cross
  // the limit.
  const Args eight(8, "/tmp/a.bin");
  Args nine = eight;
  nine.push_back("b.bin");
  Args nine_and_option = nine;
  // The option is put first, so this row shows the file-count reason is reported even though an
  // unrecognised option came before any file.
  nine_and_option.insert(nine_and_option.begin(), "-x");
  // Files are still collected when Parse fails, so the nine-file rows expect nine files and the
  // option-after-a-file row expects one.
  const Row rows[] = {
      {"no arguments", {}, true, 0, 0},
      {"two files", {"/bin/ls", "relative/file.bin"}, true, 0, 2},
      {"eight files", eight, true, 0, 8},
      {"nine files", nine, false, ECmdlineOption::kTooManyFiles, 9},
      {"option", {"-x"}, false, ECmdlineOption::kUnrecognisedOption, 0},
      {"option after a file", {"/bin/ls", "-x=1"}, false, ECmdlineOption::kUnrecognisedOption, 1},
      {"lone dash", {"-"}, false, ECmdlineOption::kUnrecognisedOption, 0},
      {"too many files wins over an option", nine_and_option, false, ECmdlineOption::kTooManyFiles, 9},
      {"file with blanks", {"/tmp/my file.exe"}, true, 0, 1},
      {"dash-dash ends options", {"--", "-odd-name", "/x"}, true, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CommandLine line;
    EXPECT_EQ(line.Parse(row.arguments), row.ok);
    EXPECT_EQ(line.ErrorReason(), row.reason);
    // Every failure gives the same usage message whatever its reason, and success leaves the
    // message empty.
    EXPECT_EQ(line.Message(), row.ok ? "" : "Usage: Korvane filename");
    EXPECT_EQ(line.Files().size(), row.files);
  }
}

TEST(CommandLine, FilesKeepOrderAndBytesAndOptionsSplitAtEquals) {
  CommandLine line;
  // argv[0] is the program name and is not taken as a file; an option's value is everything after
  // the first '=', so -crash=/x=y has the value /x=y.
  const char* argv[] = {"korvane", "/tmp/my file.exe", "-crash=/x=y", "rel/\xC3\xA9.dll", "-flag"};
  ASSERT_TRUE(line.Parse(5, argv, {"crash", "flag"})) << line.Message();
  EXPECT_EQ(line.Files(), (Args{"/tmp/my file.exe", "rel/\xC3\xA9.dll"}));
  ASSERT_EQ(line.Options().size(), 2u);
  const CommandLineOption* crash = line.FindOption("crash");
  ASSERT_NE(crash, nullptr);
  EXPECT_TRUE(crash->recognised);
  EXPECT_TRUE(crash->hasValue);
  EXPECT_EQ(crash->value, "/x=y");
  const CommandLineOption* flag = line.FindOption("flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(flag->hasValue);
  EXPECT_EQ(line.FindOption("other"), nullptr);

  // A second parse starts from nothing; one unknown option among known ones fails.
  EXPECT_FALSE(line.Parse(Args{"-flag", "-FLAG"}, {"flag"}));
  EXPECT_EQ(line.ErrorReason(), ECmdlineOption::kUnrecognisedOption);
  EXPECT_TRUE(line.Parse(Args{}));
  EXPECT_TRUE(line.Files().empty());
  EXPECT_TRUE(line.Options().empty());
  EXPECT_EQ(line.Message(), "");
}

TEST(ExitCodeStore, ExitInstanceGivesStoredCodeMinusOne) {
  struct Row {
    bool set;
    std::int32_t code;
    int expected;
  };
  // The result is the stored code minus one, except that 0 gives 0 rather than -1 and INT32_MIN
  // wraps round to INT32_MAX; with no code set, the result is 0.
  const Row rows[] = {{false, 0, 0}, {true, 0, 0},   {true, 1, 0},
                      {true, 5, 4},  {true, -1, -2}, {true, INT32_MIN, INT32_MAX}};
  for (const Row& row : rows) {
    ExitCodeStore store;
    if (row.set) store.Set(row.code);
    EXPECT_EQ(store.ExitInstance(), row.expected) << row.code;
  }
}

}  // namespace
}  // namespace kv
