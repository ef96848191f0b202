// End-to-end tests of `korvane-cli listing`: the lines of code, data and dump
// regions as the walk yields them, the names and code that the reference scan
// adds before anything is printed, the --from/--to bounds, and structures
// laid by a script parser from the definitions file of the parser fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kv::cli_test {
namespace {

// The bytes of the *.code files (segments named .text and .data).
const std::string kCodeBytes = CodeBytes();

const char kScannedListing[] =
    "00401000\tcode\t55\tpush         ebp\n"
    "00401001\tcode\t89E5\tmov          ebp,esp\n"
    "00401003\tcode\tE805000000\tcall         fn_0040100D\n"
    "00401008\tcode\t5D\tpop          ebp\n"
    "00401009\tcode\tC3\tretn\n"
    "0040100A\tcode\t909090\tnop\n"
    "0040100D\tname\t\tfn_0040100D\n"
    "0040100D\tcode\tB801000000\tmov          eax,1\n"
    "00401012\tcode\tC3\tretn\n"
    "00401013\tcode\tCCCCCCCCCCCCCCCCCCCCCCCCCC\tint          3\n"
    "00402000\tdump\t0A10400048656C6C6F2C20776F726C64\t..@.Hello, world\n"
    "00402010\tdump\t21212100000000000000000000000000\t!!!.............\n";

class CliListing : public CliCodeFolder {
 protected:
  CliListing() : CliCodeFolder(true) {}
};

TEST_F(CliListing, PrintsTheListingAfterTheReferenceScanEveryTime) {
  // The call target gets its fn_ name and the scan's code only if the
  // listing waits for the scan; repeated runs catch a wait that races it.
  for (int run = 0; run < 8; ++run) {
    const CliResult result = Run("listing", code_);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.out, kScannedListing) << "run " << run;
  }
}

TEST_F(CliListing, WithoutReferencesTheCallTargetStaysUnnamed) {
  const CliResult result = Run("listing", code_, {"--no-refs", "--to", "401013"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "00401000\tcode\t55\tpush         ebp\n"
            "00401001\tcode\t89E5\tmov          ebp,esp\n"
            "00401003\tcode\tE805000000\tcall         0040100D\n"
            "00401008\tcode\t5D\tpop          ebp\n"
            "00401009\tcode\tC3\tretn\n"
            "0040100A\tcode\t909090\tnop\n"
            "0040100D\tcode\tB801000000\tmov          eax,1\n"
            "00401012\tcode\tC3\tretn\n");
}

// The lines of kScannedListing from line first, count lines.
std::string ScannedLines(int first, int count) {
  std::string all = kScannedListing;
  std::size_t begin = 0;
  for (int i = 0; i < first; ++i) begin = all.find('\n', begin) + 1;
  std::size_t end = begin;
  for (int i = 0; i < count && end < all.size(); ++i) end = all.find('\n', end) + 1;
  return all.substr(begin, end - begin);
}

TEST_F(CliListing, FromAndToBoundTheLines) {
  struct Row {
    std::vector<std::string> bounds;
    std::string out;
  };
  const std::vector<Row> rows = {
      // --from inside an instruction starts at its line; --to stops before its line.
      {{"--from", "401005", "--to", "40100A"}, ScannedLines(2, 3)},
      // A name belongs to its address: from the address starts at the name line.
      {{"--from", "0x40100D", "--to", "40100E"}, ScannedLines(6, 2)},
      {{"--to", "40100D"}, ScannedLines(0, 6)},
      // Between the segments the walk goes on at the next segment.
      {{"--from", "401800"}, ScannedLines(10, 2)},
      // Below the first segment it starts at the first line.
      {{"--from", "1000", "--to", "401001"}, ScannedLines(0, 1)},
      // Past the end, or an end before the start: nothing.
      {{"--from", "403000"}, ""},
      {{"--from", "402000", "--to", "401000"}, ""},
      {{"--from", "40`2010"}, ScannedLines(11, 1)},
  };
  for (const Row& row : rows) {
    const CliResult result = Run("listing", code_, row.bounds);
    EXPECT_EQ(result.status, 0) << ::testing::PrintToString(row.bounds) << result.err;
    EXPECT_EQ(result.out, row.out) << ::testing::PrintToString(row.bounds);
  }
}

TEST_F(CliListing, BadBoundsAreUsageErrors) {
  const std::vector<std::vector<std::string>> rows = {
      {"--from"}, {"--to", "xyz"}, {"--from", "-1"}, {"--from", ""}, {"--lines"}, {"extra.code"}};
  for (const auto& options : rows) {
    const CliResult result = Run("listing", code_, options);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(options);
    EXPECT_TRUE(result.out.empty()) << ::testing::PrintToString(options);
    EXPECT_NE(result.err.find("usage: korvane-cli"), std::string::npos) << result.err;
  }
}

TEST_F(CliListing, APlainFileIsDumpedAndCodeCanBeChosen) {
  const std::string file = Write("plain.bin", Bytes("B8 01000000 C3") + "text\t" + std::string(1, '\0'));
  CliResult result = Run("listing", file);
  EXPECT_EQ(result.status, 0) << result.err;
  // A dump line shows 16 bytes; the tab and the zero show as dots.
  EXPECT_EQ(result.out, "0000\tdump\tB801000000C3746578740900\t¸....Ãtext..\n");
  result = Run("listing", file, {"--code", "32", "--to", "6"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "0000\tcode\tB801000000\tmov          eax,1\n0005\tcode\tC3\tretn\n");
}

TEST_F(CliListing, StructuresOfAScriptParserShowAsDataLines) {
  // The definitions of the parsers' fixture folder, laid by a script beside them.
  Write("parsers/structs.sture", ReadSourceFile("parsers/fixtures/structures.sture"));
  Write("parsers/structs.lua",
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Structures' end\n"
        "function IKnowThisFile(path)\n"
        "  if path:sub(-4) ~= '.str' then return -1, 0, 0, 0 end\n"
        "  return 0x1000, 0, 1, 0x1000\n"
        "end\n"
        "function ParseFile(id, path, base, codesize)\n"
        "  KvnFileAddDataSegment(id, base, 0, 64, 0)\n"
        "  KvnFileMakePerline(id, 8)\n"
        "  KvnFileMakeStruct(id, base, 'HDR')\n"
        "  KvnFileMakePerline(id, 6)\n"
        "  KvnFileMakeStruct(id, base + 0x10, 'Table')\n"
        "  return 1\n"
        "end\n");
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += static_cast<char>(i);
  const CliResult result = Run("listing", Write("t.str", bytes));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "1000\tdata\t0001\tdw  0100\t; file magic\n"
            "1002\tdata\t0203\tdw  770\t; count\n"
            "1004\tdump\t0405060708090A0B0C0D0E0F\t............\n"
            "1010\tdata\t101112131415161718191A1B\tdw  1110, 1312, 1514, 1716, 1918, 1B1A\t; cells\n"
            "101C\tdump\t1C1D1E1F202122232425262728292A2B\t.... !\"#$%&'()*+\n"
            "102C\tdump\t2C2D2E2F303132333435363738393A3B\t,-./0123456789:;\n"
            "103C\tdump\t3C3D3E3F\t<=>?\n");
}

TEST_F(CliListing, ALineCommentShowsAboveItsLineAndAClosedCollapseShowsItsFirstLineOnly) {
  Write("parsers/annotated.lua",
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Annotated' end\n"
        "function IKnowThisFile(path)\n"
        "  if path:sub(-4) ~= '.ann' then return -1, 0, 0, 0 end\n"
        "  return 0x401000, 32, 1, 0x8000\n"
        "end\n"
        "function ParseFile(id, path, base, codesize)\n"
        "  KvnFileAddCodeSegment(id, base, 0, 0x20, 0x20)\n"
        "  KvnFileCommentline(id, base, 'entry point')\n"
        "  KvnFileMakeCollapse(id, base + 0xA, 9, 1)\n"
        "  return 1\n"
        "end\n");
  const std::string file = Write("t.ann", kCodeBytes.substr(0, 0x20));
  // The collapse from 0x40100A hides the name and the code the scan made at
  // 0x40100D; the walk goes on after the collapse.
  CliResult result = Run("listing", file);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "00401000\tcomment\t\tentry point\n" + ScannedLines(0, 6) + ScannedLines(9, 1));
  result = Run("listing", file, {"--from", "40100E"});
  EXPECT_EQ(result.out, ScannedLines(5, 1) + ScannedLines(9, 1));
}

TEST_F(CliListing, CommentLinesNamesAndOnLineCommentsHaveTheirOwnKinds) {
  Write("parsers/online.lua",
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Online' end\n"
        "function IKnowThisFile(path)\n"
        "  if path:sub(-4) ~= '.onl' then return -1, 0, 0, 0 end\n"
        "  return 0x401000, 32, 1, 0\n"
        "end\n"
        "function ParseFile(id, path, base, codesize)\n"
        "  KvnFileAddCodeSegment(id, base, 0, 0x13, 0x13)\n"
        "  KvnFileSetRunAddress(id, base + 3)\n"
        "  KvnFileRunCommentOnline(id, 'first\\r\\nsecond')\n"
        "  KvnFileAddName(id, base + 8, 'tail')\n"
        "  KvnFileCommentline(id, base + 8, 'two\\r\\nlines')\n"
        "  return 1\n"
        "end\n");
  // The first line of an on-line comment stands beside its body line, the
  // others below it; line comments come before the name of their address.
  const CliResult result = Run("listing", Write("t.onl", kCodeBytes.substr(0, 0x13)), {"--to", "40100A"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "00401000\tcode\t55\tpush         ebp\n"
            "00401001\tcode\t89E5\tmov          ebp,esp\n"
            "00401003\tcode\tE805000000\tcall         0040100D\t; first\n"
            "00401003\tonline\t\tsecond\n"
            "00401008\tcomment\t\ttwo\n"
            "00401008\tcomment\t\tlines\n"
            "00401008\tname\t\ttail\n"
            "00401008\tcode\t5D\tpop          ebp\n"
            "00401009\tcode\tC3\tretn\n");
}

// Text goes to the output through a copy of many ASCII units at a time: a
// character beyond ASCII at any place of a line, a pair of surrogates across
// the place where such a copy would end, must come out as its UTF-8 form.
TEST_F(CliListing, TextBeyondAsciiComesOutAsUtf8AtAnyPlaceOfALine) {
  std::vector<std::string> lines;
  for (int k = 0; k < 34; ++k) lines.push_back(std::string(k, 'a') + "\xC3\xA9" + std::string(20 - k % 7, 'b'));
  for (int k = 6; k < 18; ++k) lines.push_back(std::string(k, 'c') + "\xF0\x9F\x98\x80" + "d");
  lines.push_back(std::string(16, 'e') + "\xE2\x82\xAC");
  lines.push_back(std::string(40, 'f'));
  std::string text;
  std::string expected;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : "\\n") + line;
    expected += "00401000\tcomment\t\t" + line + "\n";
  }
  Write("parsers/wide.lua",
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Wide' end\n"
        "function IKnowThisFile(path)\n"
        "  if path:sub(-4) ~= '.wid' then return -1, 0, 0, 0 end\n"
        "  return 0x401000, 32, 1, 0\n"
        "end\n"
        "function ParseFile(id, path, base, codesize)\n"
        "  KvnFileAddCodeSegment(id, base, 0, 0x13, 0x13)\n"
        "  KvnFileCommentline(id, base, '" + text + "')\n"
        "  return 1\n"
        "end\n");
  const CliResult result = Run("listing", Write("t.wid", kCodeBytes.substr(0, 0x13)), {"--to", "401001"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected + "00401000\tcode\t55\tpush         ebp\n");
}

TEST_F(CliListing, ANotReadyDocumentPrintsNothing) {
  Write("parsers/failing.lua",
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Failing' end\n"
        "function IKnowThisFile(path)\n"
        "  if path:sub(-4) ~= '.bad' then return -1, 0, 0, 0 end\n"
        "  return 0, 32, 1, 0\n"
        "end\n"
        "function ParseFile(id, path, base, codesize) return 0 end\n");
  const CliResult result = Run("listing", Write("x.bad", "abc"));
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find("not ready"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kv::cli_test
