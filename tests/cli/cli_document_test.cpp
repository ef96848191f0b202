// End-to-end tests of the document commands (parsers, probe, log, segments,
// names) and of the open options: a parser folder with a script parser made
// by the test, small files, and an empty configuration folder so that the
// user's own options never take part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kv::cli_test {
namespace {

// A script parser for files named *.code: two segments (code then data)
// named by the parser, a log line, base 0x401000, 32-bit code; the user may
// edit the base and choose data or 16 bits.
const char kCodeParser[] =
    "function ApiVersionUsed() return 2506 end\n"
    "function KvnTitle() return 'Code' end\n"
    "function IKnowThisFile(path)\n"
    "  if path:sub(-5) ~= '.code' then return -1, 0, 0, 0 end\n"
    "  return 0x401000, 32, 1, 0x1000 | 0x100 | 0x200 | 0x8000\n"
    "end\n"
    "function ParseFile(id, path, base, codesize)\n"
    "  KvnFileAddCodeSegment(id, base, 0, 0x10, 0x10)\n"
    "  KvnFileSegmentName(id, base, '.text')\n"
    "  KvnFileAddDataSegment(id, base + 0x1000, 0x10, 0x10, 0x20)\n"
    "  KvnFileSegmentName(id, base + 0x1000, '.data')\n"
    "  KvnFileLog(id, 'code size ' .. codesize)\n"
    "  return 1\n"
    "end\n";

// A parser that knows *.bad files and fails on them.
const char kFailingParser[] =
    "function ApiVersionUsed() return 2506 end\n"
    "function KvnTitle() return 'Failing' end\n"
    "function IKnowThisFile(path)\n"
    "  if path:sub(-4) ~= '.bad' then return -1, 0, 0, 0 end\n"
    "  return 0, 32, 1, 0\n"
    "end\n"
    "function ParseFile(id, path, base, codesize) return 0 end\n";

class CliDocument : public CliFolder {
 protected:
  void SetUp() override {
    CliFolder::SetUp();
    if (HasFatalFailure()) return;
    Write("parsers/code.lua", kCodeParser);
    Write("parsers/failing.lua", kFailingParser);
    code_ = Write("sample.code", std::string(0x20, '\x90'));
    data_ = Write("plain.bin", std::string(0x30, 'A'));
  }

  std::string code_, data_;
};

// The run time of a parser varies; the rest of the line is exact.
std::string WithoutDurations(const std::string& text) {
  return std::regex_replace(text, std::regex(R"( in (0s|\d\.\d{3}s|\d+s)\n)"), " in T\n");
}

TEST_F(CliDocument, ParsersListsTheFolderInNameOrderThenTheInternalParser) {
  const CliResult result = RunCli({"parsers", "--parsers", parsers_});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Code\tmain\t0\nFailing\tmain\t0\nBinary(internal)\tmain\t01\n");
}

TEST_F(CliDocument, ProbeListsEveryParserThatKnowsTheFileWithItsProposal) {
  CliResult result = Run("probe", code_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Code\t00401000\t32\t9300\nBinary(internal)\t0\tdata\t7F10\n");
  result = Run("probe", data_);
  EXPECT_EQ(result.out, "Binary(internal)\t0\tdata\t7F10\n");
}

TEST_F(CliDocument, AFileThatCannotBeOpenedSaysWhy) {
  struct Row {
    std::string path;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {dir_ + "missing.code", "cannot be opened: No such file or directory"},
      {dir_, "cannot be opened: Is a directory"},
      {"/dev/null", "cannot be opened: Not a regular file"},
  };
  for (const Row& row : rows) {
    for (const char* command : {"probe", "segments"}) {
      const CliResult result = Run(command, row.path);
      EXPECT_EQ(result.status, 1) << command << " " << row.path;
      EXPECT_TRUE(result.out.empty()) << command << " " << row.path;
      EXPECT_NE(result.err.find(row.path + ": " + row.reason), std::string::npos) << command << ": " << result.err;
    }
  }
}

TEST_F(CliDocument, SegmentsShowTheParsersProposalAndTheOptionsThatOverrideIt) {
  struct Row {
    std::string file;
    std::vector<std::string> options;
    const char* out;
  };
  const std::vector<Row> rows = {
      // The first parser that knows the file, with its proposal.
      {code_, {}, "00401000\t0\t10\t10\t32\t.text\n00402000\t10\t10\t20\tdata\t.data\n"},
      // The base may be edited and 16 bits chosen.
      {code_, {"--base", "0x10`0000", "--code", "16"}, "00100000\t0\t10\t10\t16\t.text\n00101000\t10\t10\t20\tdata\t.data\n"},
      // The internal parser chosen by title: the whole file as one data segment at 0.
      {code_, {"--parser", "Binary(internal)"}, "0000\t0\t20\t20\tdata\t\n"},
      {data_, {}, "0000\t0\t30\t30\tdata\t\n"},
  };
  for (const Row& row : rows) {
    const CliResult result = Run("segments", row.file, row.options);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(row.options) << result.err;
    EXPECT_EQ(result.out, row.out) << ::testing::PrintToString(row.options);
  }
}

TEST_F(CliDocument, LogShowsTheRunAndCodeSizeReachesTheParser) {
  CliResult result = Run("log", code_, {"--no-refs"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(WithoutDurations(result.out), "The file: '" + code_ +
                                              "'\nMain parser: 'Code'\ncode size 32\n"
                                              "Main parser is successed in T\n");
}

TEST_F(CliDocument, AFailedParseIsNotReadyWithTheReasonOnStderr) {
  const std::string bad = Write("x.bad", "abc");
  for (const char* command : {"log", "segments", "names"}) {
    const CliResult result = Run(command, bad);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_NE(result.err.find("not ready"), std::string::npos) << command << ": " << result.err;
    if (std::string(command) == "log") {
      EXPECT_NE(result.out.find("Main parser: 'Failing'"), std::string::npos) << result.out;
    } else {
      EXPECT_TRUE(result.out.empty()) << command;
    }
  }
  const CliResult missing = Run("segments", dir_ + "nothing.code");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos) << missing.err;
}

TEST_F(CliDocument, NamesOfADocumentWithoutNamesPrintNothing) {
  const CliResult result = Run("names", code_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(CliDocument, OptionsTheDialogWouldRefuseAreUsageErrors) {
  const std::vector<std::vector<std::string>> rows = {
      {"--code", "64"},                                   // not offered by the parser
      {"--code", "data", "--refs"},                        // data: no reference scan
      {"--parser", "Binary(internal)", "--refs"},          // data file: no reference scan
      {"--be"},                                            // byte order fixed by the parser
      {"--parser", "Nobody"},
      {"--second", "Nobody"},
      {"--strings", "a,x"},
      {"--code", "8"},
      {"--base", "-5"},
      {"--base"},
      {"--frobnicate"},
  };
  for (const auto& options : rows) {
    const CliResult result = Run("segments", code_, options);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(options) << result.err;
    EXPECT_TRUE(result.out.empty()) << ::testing::PrintToString(options);
    EXPECT_NE(result.err.find("usage: korvane-cli"), std::string::npos) << ::testing::PrintToString(options);
  }
  EXPECT_EQ(RunCli({"segments"}).status, 2);
  EXPECT_EQ(RunCli({"segments", code_, data_}).status, 2);
}

}  // namespace
}  // namespace kv::cli_test
