// Script parsers, loading and probing: the empty global table while the chunk
// runs, the required globals and their error texts, the libraries opened
// afterwards, the API version, title and flags, and IKnowThisFile with its
// conversions and its way of declining a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "foundation/utf8.h"
#include "parser_test_support.h"
#include "parsers/file_parser_list.h"
#include "parsers/file_parser_lua.h"
#include "parsers/lua_interface.h"
#include "parsers/probe_record.h"

namespace kv::testing_parsers {
namespace {

// Loads Lua script parsers from files written into a temporary folder, then checks what loading
// and probing leave behind. Load results include the error text, title, flags, API version and
// identifier. IKnowThisFile fills a ProbeRecord and declines files. Rows build scripts from
// Required, which supplies the three required globals; ProbingScript adds an IKnowThisFile with a
// chosen answer and stores the path it was given in the global seen. Errors that name the script
// are compared after Expand substitutes the real path for "{path}". Some probe tests count calls,
// because the interface globals appear only after the script first knows a file.
std::string WriteScript(const TempDir& temp, const std::string& name, const std::string& text) {
  return temp.File(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Replaces each "{path}" (6 characters) with path. The search resumes after the inserted text, so
// a path that itself contains "{path}" is not expanded again.
std::string Expand(std::string text, const std::string& path) {
  for (std::size_t at = text.find("{path}"); at != std::string::npos; at = text.find("{path}", at + path.size())) {
    text.replace(at, 6, path);
  }
  return text;
}

// The three required globals; ApiVersionUsed's body is given.
std::string Required(const std::string& version) {
  // IKnowThisFile accepts every file with base 0x1000, code size 32, processor 1 and flags 0, and
  // ParseFile returns 1.
  return "function ApiVersionUsed() " + version + " end\n"
         "function IKnowThisFile(path) return 0x1000, 32, 1, 0 end\n"
         "function ParseFile(id, path, base, codesize) return 1 end\n";
}

struct LoadRow {
  const char* file;
  std::string script;
  bool loaded;
  // When loaded is true, error must be empty, since ErrorText is compared in every row.
  std::string error;  // "{path}" stands for the script's path
  // Without a usable KvnTitle the title is the script's file name.
  std::string title;
  std::uint32_t flags;
  // Read even when loading fails: v2507 records 2507 and vwide records 1.
  std::int32_t version;
};

TEST(FileParserLuaLoad, RequiredGlobalsVersionTitleAndFlags) {
  const std::string required = Required("return 2506");
  // Only the integer 2506 passes the version check, and a convertible string counts as that
  // integer. A missing or fractional result reads as 0 and still loads, unlike 2507. KvnFlags
  // accepts the string '3' as 3.
  const std::vector<LoadRow> rows = {
      {"complete.lua",
       required + "function KvnTitle() return 'Complete script' end\nfunction KvnFlags() return 2 end\n", true, "",
       "Complete script", 2, 2506},
      {"bare.lua", required, true, "", "bare.lua", 0, 2506},
      {"noapi.lua",
       "function IKnowThisFile() end\nfunction ParseFile() end\n", false, "no ApiVersionUsed", "", 0, 0},
      {"noiknow.lua", "function ApiVersionUsed() end\nfunction ParseFile() end\n", false, "no IKnowThisFile", "", 0,
       0},
      // A global of another type is no function.
      {"noparse.lua", "function ApiVersionUsed() end\nfunction IKnowThisFile() end\nParseFile = 5\n", false,
       "no ParseFile", "", 0, 0},
      {"v2507.lua", Required("return 2507"), false, "API version is mismatch", "", 0, 2507},
      // Compared as 64-bit: 2^32 + 1 does not pass as 1.
      {"vwide.lua", Required("return 0x100000001"), false, "API version is mismatch", "", 0, 1},
      {"vstring.lua", Required("return '2506'"), true, "", "vstring.lua", 0, 2506},
      {"vnone.lua", Required("return"), true, "", "vnone.lua", 0, 0},
      {"vfloat.lua", Required("return 2506.5"), true, "", "vfloat.lua", 0, 0},
      {"verror.lua", Required("error('no version')"), false, "{path}:1: no version", "", 0, 0},
      // An error value that is a number has a text form, a table has none.
      {"vnumber.lua", Required("error(42)"), false, "42", "", 0, 0},
      {"vtable.lua", Required("error({})"), false, "", "", 0, 0},
      // No library is open while the chunk runs.
      {"format.lua", "local s = string.format('%d', 1)\n" + required, false,
       "{path}:1: attempt to index a nil value (global 'string')", "", 0, 0},
      {"print.lua", "print('x')\n" + required, false, "{path}:1: attempt to call a nil value (global 'print')", "",
       0, 0},
      {"empty.lua",
       "empty = (string == nil and type == nil and _G == nil and print == nil and require == nil)\n" +
           Required("return empty and 2506 or 9999"),
       true, "", "empty.lua", 0, 2506},
      // Every standard library is open afterwards.
      {"libraries.lua",
       Required("return math.tointeger(tonumber(string.format('%d', 2506)))") +
           "function KvnTitle() return table.concat({utf8.char(0x4B), 'v', tostring(coroutine ~= nil),"
           " tostring(io ~= nil and os ~= nil and debug ~= nil and package ~= nil)}, '-') end\n",
       true, "", "K-v-true-true", 0, 2506},
      {"titlenumber.lua", required + "function KvnTitle() return 42 end\n", true, "", "42", 0, 2506},
      {"titletable.lua", required + "function KvnTitle() return {} end\nfunction KvnFlags() return '3' end\n", true,
       "", "titletable.lua", 3, 2506},
      {"titleerror.lua",
       required + "function KvnTitle() error('t') end\nfunction KvnFlags() error('f') end\n", true, "",
       "titleerror.lua", 0, 2506},
      // Errors raised inside metamethods of the global table come back as
      // failed calls: the optional globals are then missing.
      {"metatable.lua",
       Required("setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end}) return 2506"), true, "",
       "metatable.lua", 0, 2506},
      {"titleutf8.lua", required + "function KvnTitle() return 'Dätä ✓' end\n", true, "", "Dätä ✓", 0, 2506},
  };
  TempDir temp;
  for (const LoadRow& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = WriteScript(temp, row.file, row.script);
    // A fresh parser per row, so no state carries over between scripts.
    FileParserLua parser;
    EXPECT_EQ(parser.Load(StringW::FromUtf8(path)), row.loaded);
    EXPECT_EQ(parser.ErrorText().ToUtf8(), Expand(row.error, path));
    if (row.loaded) {
      EXPECT_EQ(parser.Title().ToUtf8(), row.title);
      EXPECT_EQ(parser.Path().ToUtf8(), path);
    }
    EXPECT_EQ(parser.Flags(), row.flags);
    EXPECT_EQ(parser.ApiVersion(), row.version);
    // These loads never set an identifier, never leave the parser busy and never set a load
    // address.
    EXPECT_EQ(parser.Id(), 0u);
    EXPECT_FALSE(parser.IsBusy());
    EXPECT_EQ(parser.LoadAddress(), 0u);
  }
}

// KvnID follows a library's rules; the identifier is what saved file states
// are filed under, so a value that would wrap into another one is refused.
TEST(FileParserLuaLoad, IdentifierFollowsTheLibraryRules) {
  struct IdRow {
    const char* file;
    std::string body;
    bool loaded;
    std::string error;
    std::uint32_t id;
  };
  const std::string required = Required("return 2506");
  // Accepted identifiers are 0 and 0x10000 through 0xFFFFFFFF. Values 1 to 0xFFFF are refused as
  // too low, while values beyond 32 bits or negative ones are out of range.
  const std::vector<IdRow> rows = {
      {"none.lua", "", true, "", 0},
      {"zero.lua", "function KvnID() return 0 end\n", true, "", 0},
      {"first.lua", "function KvnID() return 0x10000 end\n", true, "", 0x10000},
      {"top.lua", "function KvnID() return 0xFFFFFFFF end\n", true, "", 0xFFFFFFFFu},
      {"one.lua", "function KvnID() return 1 end\n", false, "KvnID above 0xFFFF", 0},
      {"ffff.lua", "function KvnID() return 0xFFFF end\n", false, "KvnID above 0xFFFF", 0},
      {"wide.lua", "function KvnID() return 0x100010000 end\n", false, "KvnID out of range", 0},
      {"negative.lua", "function KvnID() return -0x10000 end\n", false, "KvnID out of range", 0},
      // A result that is no integer reads as 0, as every optional answer does.
      {"text.lua", "function KvnID() return 'x' end\n", true, "", 0},
      {"raises.lua", "function KvnID() error('no id') end\n", true, "", 0},
  };
  TempDir temp;
  for (const IdRow& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = WriteScript(temp, row.file, required + row.body);
    FileParserLua parser;
    EXPECT_EQ(parser.Load(StringW::FromUtf8(path)), row.loaded);
    EXPECT_EQ(parser.ErrorText().ToUtf8(), row.error);
    if (row.loaded) EXPECT_EQ(parser.Id(), row.id);
  }
}

TEST(FileParserLuaLoad, FilesThatCannotBeRunAreRefusedWithLuasText) {
  TempDir temp;
  FileParserLua missing;
  const std::string nowhere = temp.Path() + "nowhere.lua";
  EXPECT_FALSE(missing.Load(StringW::FromUtf8(nowhere)));
  // The text is Lua's own, naming the path and the system's error text.
  EXPECT_EQ(missing.ErrorText().ToUtf8(), "cannot open " + nowhere + ": No such file or directory");

  const std::string syntax = WriteScript(temp, "syntax.lua", "function ApiVersionUsed(\n  return 1\nend\n");
  FileParserLua broken;
  EXPECT_FALSE(broken.Load(StringW::FromUtf8(syntax)));
  EXPECT_EQ(broken.ErrorText().ToUtf8().rfind(syntax + ":2: ", 0), 0u) << broken.ErrorText().ToUtf8();

  FileParserLua folder;
  EXPECT_FALSE(folder.Load(StringW::FromUtf8(temp.Path())));
  // Loading a folder fails with some text whose wording is not checked.
  EXPECT_FALSE(folder.ErrorText().empty());
}

TEST(FileParserLuaLoad, ScriptsWithNonAsciiPathsLoad) {
  TempDir temp;
  const std::string path = WriteScript(temp, "prüfer ✓.lua", Required("return 2506"));
  FileParserLua parser;
  ASSERT_TRUE(parser.Load(StringW::FromUtf8(path))) << parser.ErrorText().ToUtf8();
  // The title is the file name with its UTF-8 characters intact.
  EXPECT_EQ(parser.Title().ToUtf8(), "prüfer ✓.lua");
}

// A script whose IKnowThisFile answers with the given results.
std::unique_ptr<FileParserLua> ProbingScript(const TempDir& temp, const std::string& name,
                                             const std::string& answer) {
  const std::string path = WriteScript(temp, name,
                                       Required("return 2506") + "function IKnowThisFile(path)\n  seen = path\n  " +
                                           answer + "\nend\nfunction KvnTitle() return '" + name + "' end\n");
  auto parser = std::make_unique<FileParserLua>();
  EXPECT_TRUE(parser->Load(StringW::FromUtf8(path))) << parser->ErrorText().ToUtf8();
  return parser;
}

TEST(FileParserLuaProbe, ResultsFillTheProbeRecordAndANegativeBaseDeclines) {
  struct Row {
    std::string answer;
    bool known;
    Address base;
    std::uint16_t codeSize;
    std::uint16_t processor;
    std::uint32_t flags;
  };
  // A negative base declines, yet the record keeps what was returned: INT64_MIN still leaves 32
  // and 1. 0x10020 keeps 0x20 = 32, 0x30001 keeps 1 and 0x1FFFFFFFF keeps 0xFFFFFFFF. true and 1.5
  // read as 0.
  const std::vector<Row> rows = {
      {"return 0x400000, 32, 1, 0x8000", true, 0x400000, 32, 1, 0x8000},
      {"return -1", false, -1, 0, 0, 0},
      {"return -0x8000000000000000, 32, 1", false, INT64_MIN, 32, 1, 0},
      {"return 0", true, 0, 0, 0, 0},
      {"return", true, 0, 0, 0, 0},
      // Code size and processor keep their low 16 bits, the flags their low 32.
      {"return 0x7FFFFFFFFFFFFFFF, 0x10020, 0x30001, 0x1FFFFFFFF", true, INT64_MAX, 32, 1, 0xFFFFFFFF},
      // Strings convertible to integers count; other values read as 0.
      {"return '4096', '64', true, 1.5", true, 4096, 64, 0, 0},
      // The flags report the byte length of the path the script was given.
      {"return 0x1000, 16, 1, #seen", true, 0x1000, 16, 1, 0},
  };
  TempDir temp;
  const std::u16string file = StringW::FromUtf8(temp.Path() + "dätä.bin");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    auto parser = ProbingScript(temp, "probe.lua", row.answer);
    ProbeRecord probe(file);
    EXPECT_EQ(parser->IKnowThisFile(probe), row.known);
    EXPECT_EQ(probe.BaseAddress(), row.base);
    EXPECT_EQ(probe.CodeSize(), row.codeSize);
    EXPECT_EQ(probe.Processor(), row.processor);
    // seen holds the UTF-8 path, so each ä counts two bytes.
    const std::uint32_t flags =
        row.answer.ends_with("#seen") ? static_cast<std::uint32_t>(Utf16ToUtf8(file).size()) : row.flags;
    EXPECT_EQ(probe.Flags(), flags);
  }
}

TEST(FileParserLuaProbe, AnErrorDeclinesWithLuasText) {
  TempDir temp;
  auto parser = ProbingScript(temp, "raises.lua", "error('unknown format')");
  ProbeRecord probe(u"/x.bin");
  EXPECT_FALSE(parser->IKnowThisFile(probe));
  // A failing IKnowThisFile reports Lua's positioned message and returns false.
  EXPECT_EQ(parser->ErrorText().ToUtf8(), parser->Path().ToUtf8() + ":6: unknown format");
}

// The script counts the names bound to functions and those whose argument-less call returns
// exactly one integer 0. Both counts return in the code size and processor fields.
TEST(FileParserLuaProbe, AllTwentyInterfaceGlobalsAnswerABadCallWithTheIntegerZero) {
  std::string names = "names = {";
  for (int i = 0; i < kInterfaceFunctionCount; ++i) names += std::string("'") + InterfaceFunctionName(i) + "', ";
  names += "}\n";
  TempDir temp;
  const std::string path = WriteScript(temp, "twenty.lua",
                                       names + Required("return 2506") +
                                           "function IKnowThisFile(path)\n"
                                           "  local defined, zero = 0, 0\n"
                                           "  for _, name in ipairs(names) do\n"
                                           "    local f = _G[name]\n"
                                           "    if type(f) == 'function' then\n"
                                           "      defined = defined + 1\n"
                                           "      if select('#', f()) == 1 and math.type(f()) == 'integer' and f() == 0 "
                                           "then zero = zero + 1 end\n"
                                           "    end\n"
                                           "  end\n"
                                           "  return 0, defined, zero\n"
                                           "end\n");
  FileParserLua parser;
  ASSERT_TRUE(parser.Load(StringW::FromUtf8(path))) << parser.ErrorText().ToUtf8();
  ProbeRecord first(u"/a.bin");
  ASSERT_TRUE(parser.IKnowThisFile(first)) << parser.ErrorText().ToUtf8();
  // The first probe runs before any interface global exists, so both counts are 0.
  EXPECT_EQ(first.CodeSize(), 0);
  ProbeRecord second(u"/a.bin");
  ASSERT_TRUE(parser.IKnowThisFile(second)) << parser.ErrorText().ToUtf8();
  // After one accepted probe every global is defined and each answers the bad call with 0.
  EXPECT_EQ(second.CodeSize(), kInterfaceFunctionCount);
  EXPECT_EQ(second.Processor(), kInterfaceFunctionCount);
}

TEST(FileParserLuaProbe, GlobalsThatCannotBeDefinedDeclineTheFile) {
  TempDir temp;
  // The answer itself accepts, but defining the globals afterwards hits __newindex. Level 2 points
  // the error at its C caller, which has no source position, so the text stays bare.
  auto parser = ProbingScript(temp, "readonly.lua",
                              "setmetatable(_G, {__newindex = function() error('read-only globals', 2) end})\n"
                              "  return 0x1000, 32, 1, 0");
  ProbeRecord probe(u"/x.bin");
  EXPECT_FALSE(parser->IKnowThisFile(probe));
  EXPECT_EQ(parser->ErrorText().ToUtf8(), "read-only globals");
}

TEST(FileParserLuaProbe, ProbeFileOffersOnlyTheScriptsThatKnowTheFile) {
  TempDir temp;
  FileParserList list;
  // The script returning -1 declines. The processor-2 script is not offered either, though it
  // accepts.
  list.Add(ProbingScript(temp, "declines.lua", "return -1"));
  list.Add(ProbingScript(temp, "knows.lua", "return 0x400000, 32, 1, 0x8000"));
  list.Add(ProbingScript(temp, "processor2.lua", "return 0x400000, 32, 2, 0"));
  list.AddInternalParser();
  const std::vector<ParserOffer> offers = list.ProbeFile(StringW::FromUtf8(temp.Path() + "file.bin"));
  std::vector<std::string> titles;
  for (const ParserOffer& offer : offers) titles.push_back(offer.parser->Title().ToUtf8());
  // The internal parser comes last and is always offered.
  EXPECT_EQ(titles, (std::vector<std::string>{"knows.lua", "Binary(internal)"}));
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].record->CodeSize(), 32);
  EXPECT_EQ(offers[0].record->Processor(), 1);
  EXPECT_EQ(offers[0].record->BaseAddress(), 0x400000);
  EXPECT_EQ(offers[0].record->Flags(), 0x8000u);
}

TEST(FileParserLuaProbe, InterfaceGlobalsExistFromTheFirstFileTheScriptKnows) {
  TempDir temp;
  const std::string path = WriteScript(temp, "globals.lua",
                                       Required("return 2506") +
                                           "function IKnowThisFile(path)\n"
                                           "  local before = KvnFileLog ~= nil and 1 or 0\n"
                                           "  if path == '/declined' then return -1, 0, 0, before end\n"
                                           "  return 0, 0, 0, before\n"
                                           "end\n");
  FileParserLua parser;
  ASSERT_TRUE(parser.Load(StringW::FromUtf8(path)));
  // Expected flags: 0, 0, 1, 1. The globals appear only after the first accepted probe, then stay
  // for later probes even when those decline.
  const std::vector<std::pair<std::u16string, std::uint32_t>> calls = {
      {u"/declined", 0}, {u"/known", 0}, {u"/declined", 1}, {u"/known", 1}};
  for (const auto& [file, defined] : calls) {
    ProbeRecord probe(file);
    parser.IKnowThisFile(probe);
    EXPECT_EQ(probe.Flags(), defined) << StringW(file).ToUtf8();
  }
}

}  // namespace
}  // namespace kv::testing_parsers
