// End-to-end tests of `korvane-cli strings`, `refs` and `find` on small files
// made here: the found strings of the three passes with their types, lengths
// and escaped texts; the references pane of a call target; finds in both
// modes with the dialog's rules, in the copy text form, and their report
// line; the usage errors of each command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kv::cli_test {
namespace {

std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// *.code files as in the listing tests, with unnamed segments.
class CliScans : public CliCodeFolder {
 protected:
  CliScans() : CliCodeFolder(false) {}
};

TEST_F(CliScans, LogWaitsForBothScansEveryTime) {
  // The two scans run side by side, so their finish lines may come in either
  // order; both must be there on every run.
  for (int run = 0; run < 5; ++run) {
    const CliResult result = Run("log", code_);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Scan refers is starting...\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Scan stringz is starting...\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nRefers scan is finished in "), std::string::npos) << "run " << run << result.out;
    EXPECT_NE(result.out.find("\nScan stringz is finished in "), std::string::npos) << "run " << run << result.out;
  }
  // Without references only the string scan runs.
  const CliResult result = Run("log", code_, {"--no-refs"});
  EXPECT_EQ(result.out.find("Refers scan"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\nScan stringz is finished in "), std::string::npos) << result.out;
}

TEST_F(CliScans, StringsListsThePassesTheOptionsChoose) {
  // 15 bytes of 8-bit text and zeros, so the UTF-16 string after it stands at
  // an odd address and the Cyrillic one (eleven characters and a zero) at an
  // even one. The 0xE9 and the tab are no text for the scan; CR, LF and a
  // backslash are, and show escaped.
  const std::string bytes = std::string("caf\xE9 au lait") + std::string(3, '\0') +
                            Utf16(u"ABCDEFGH") + std::string(4, '\0') + std::string(1, '\0') +
                            Utf16(u"Привет, мир") + std::string(2, '\0') + Utf16(u"A\tB\r\nC\\DEFG") +
                            std::string(2, '\0');
  const std::string file = Write("strings.bin", bytes);
  struct Row {
    const char* list;
    const char* out;
  };
  const std::vector<Row> rows = {
      {"a,we,wo",
       "0004\tansi\t9\t au lait\n"
       "000F\tutf16\t9\tABCDEFGH\n"
       "0024\tutf16\t12\tПривет, мир\n"
       "0040\tutf16\t10\tB\\r\\nC\\\\DEFG\n"},
      {"wo", "000F\tutf16\t9\tABCDEFGH\n"},
      {"we", "0024\tutf16\t12\tПривет, мир\n0040\tutf16\t10\tB\\r\\nC\\\\DEFG\n"},
      {"", ""},
  };
  for (const Row& row : rows) {
    const CliResult result = Run("strings", file, {"--strings", row.list});
    EXPECT_EQ(result.status, 0) << row.list << result.err;
    EXPECT_EQ(result.out, row.out) << row.list;
  }
  // The internal parser proposes no string scan.
  EXPECT_EQ(Run("strings", file).out, "");
}

TEST_F(CliScans, StringsOfTheParsersProposal) {
  const CliResult result = Run("strings", code_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "00402004\tansi\t16\tHello, world!!!\n");
}

TEST_F(CliScans, RefsShowTheSourcesOfTheLineAtTheAddress) {
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* out;
  };
  const std::vector<Row> rows = {
      {{"40100D"}, 0, "00401003\tcall         fn_0040100D\n"},
      // An address inside the line stands for the whole line.
      {{"0x401010"}, 0, "00401003\tcall         fn_0040100D\n"},
      {{"401003"}, 0, ""},
      // Without the reference scan there is nothing to show.
      {{"40100D", "--no-refs"}, 0, ""},
      // An address no line holds cannot work.
      {{"500000"}, 2, ""},
  };
  for (const Row& row : rows) {
    const CliResult result = Run("refs", code_, row.args);
    EXPECT_EQ(result.status, row.status) << ::testing::PrintToString(row.args) << result.err;
    EXPECT_EQ(result.out, row.out) << ::testing::PrintToString(row.args);
  }
}

TEST_F(CliScans, FindPrintsTheSlotInTheCopyTextForm) {
  struct Row {
    std::vector<std::string> args;
    const char* out;
  };
  const std::vector<Row> rows = {
      {{"--hex", "c3"}, "00401009 C3 \n00401012 C3 \n"},
      {{"--hex", "?? 10 40"}, "00402000 0A 10 40 \n"},
      // Overlapping matches are all found.
      {{"--hex", "cc cc cc cc cc cc cc cc cc cc cc cc"}, "00401013 CC CC CC CC CC CC CC CC CC CC CC CC \n"
                                                         "00401014 CC CC CC CC CC CC CC CC CC CC CC CC \n"},
      {{"--line", "mov"}, "00401001 mov          ebp,esp\n0040100D mov          eax,1\n"},
      {{"--line", "MOV"}, "00401001 mov          ebp,esp\n0040100D mov          eax,1\n"},
      {{"--line", "MOV", "--case"}, ""},
      {{"--line", "mov", "--up"}, "00401001 mov          ebp,esp\n0040100D mov          eax,1\n"},
      {{"--line", "^r"}, "00401009 retn\n00401012 retn\n"},
      // Names are found with the comments box, instructions with the code box;
      // with neither box every kind is searched.
      {{"--line", "fn_"}, "00401003 call         fn_0040100D\n0040100D fn_0040100D\n"},
      {{"--line", "fn_", "--comments"}, "0040100D fn_0040100D\n"},
      {{"--line", "fn_", "--code"}, "00401003 call         fn_0040100D\n"},
      // --code followed by a code size is the open option.
      {{"--line", "fn_", "--code", "--code", "32"}, "00401003 call         fn_0040100D\n"},
      {{"--line", "world", "--data"}, "00402000 ..@.Hello, world\n"},
      {{"--line", "!mov", "--code"},
       "00401000 push         ebp\n00401003 call         fn_0040100D\n00401008 pop          ebp\n"
       "00401009 retn\n0040100A nop\n00401012 retn\n00401013 int          3\n"},
  };
  for (const Row& row : rows) {
    const CliResult result = Run("find", code_, row.args);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(row.args) << result.err;
    EXPECT_EQ(result.out, row.out) << ::testing::PrintToString(row.args);
    // The window reported the find's end.
    const std::size_t report = result.err.find("korvane-cli: Find1 for '" + row.args[1] + "' is finished in ");
    EXPECT_NE(report, std::string::npos) << ::testing::PrintToString(row.args) << result.err;
  }
}

TEST_F(CliScans, CommandArgumentsThatCannotWorkAreUsageErrors) {
  struct Row {
    const char* command;
    std::vector<std::string> args;
  };
  const std::vector<Row> rows = {
      {"find", {}},
      {"find", {"--hex", "90", "--line", "nop"}},
      {"find", {"--hex"}},
      {"find", {"--hex", "9"}},
      {"find", {"--hex", "zz"}},
      {"find", {"--hex", "??"}},
      {"find", {"--hex", "90", "--case"}},
      {"find", {"--line", "(mov"}},
      {"find", {"--line", "nop", "--selection"}},
      {"refs", {}},
      {"refs", {"xyz"}},
      {"refs", {"401000", "402000"}},
      {"strings", {"--strings", "b"}},
      {"strings", {"extra"}},
  };
  for (const Row& row : rows) {
    const CliResult result = Run(row.command, code_, row.args);
    EXPECT_EQ(result.status, 2) << row.command << " " << ::testing::PrintToString(row.args) << result.err;
    EXPECT_TRUE(result.out.empty()) << row.command << " " << ::testing::PrintToString(row.args);
    EXPECT_NE(result.err.find("usage: korvane-cli"), std::string::npos) << result.err;
  }
}

TEST_F(CliScans, AFindInADataFileHasNoCodeLines) {
  const std::string file = Write("plain.bin", "some words to find here, and words again");
  CliResult result = Run("find", file, {"--line", "words"});
  EXPECT_EQ(result.status, 0) << result.err;
  // A dump line is searched as shown: the second "words" is cut by a line end.
  EXPECT_EQ(result.out, "0000 some words to fi\n");
  result = Run("find", file, {"--line", "words", "--code"});
  EXPECT_EQ(result.status, 2) << result.err;
}

}  // namespace
}  // namespace kv::cli_test
