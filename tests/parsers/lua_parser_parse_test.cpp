// Script parsers parsing a document: the twenty interface globals with their
// strict integer check and conversions, ParseFile's results, Lua errors as
// document errors, the libraries inside ParseFile, the silent print, and a
// script that lays structures from its .sture file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "listing/diza.h"
#include "parser_test_support.h"
#include "parsers/file_parser_lua.h"
#include "parsers/probe_record.h"
#include "parsers/sture_definitions.h"

namespace kv::testing_parsers {
namespace {

std::string FixtureDir() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind('/')) + "/fixtures/";
}

constexpr Address kBase = 0x1000;

class FileParserLuaParse : public ParseRunTest {
 protected:
  // A script with the given ParseFile body, loaded and asked about the data
  // file (as the open dialog does, which defines the interface globals).
  FileParserLua* Script(const std::string& parseBody, bool probe = true) {
    // Four header lines precede the body, so body lines are 5, 6, 7: an error on the body's second
    // line reads ":6:".
    const std::string text =
        "function ApiVersionUsed() return 2506 end\n"
        "function KvnTitle() return 'Script' end\n"
        "function IKnowThisFile(path) return 0x1000, 32, 1, 0 end\n"
        "function ParseFile(id, path, base, codesize)\n" +
        parseBody + "\nend\n";
    return LoadScript(temp.File("script.lua", std::vector<std::uint8_t>(text.begin(), text.end())), probe);
  }

  // Passing probe = false leaves the interface globals undefined. The returned pointer is owned by
  // parsers.
  FileParserLua* LoadScript(const std::string& path, bool probe = true) {
    auto parser = std::make_unique<FileParserLua>();
    EXPECT_TRUE(parser->Load(StringW::FromUtf8(path))) << parser->ErrorText().ToUtf8();
    if (probe) {
      ProbeRecord record(StringW::FromUtf8(DataFile()));
      EXPECT_TRUE(parser->IKnowThisFile(record)) << parser->ErrorText().ToUtf8();
    }
    return static_cast<FileParserLua*>(parsers.Add(std::move(parser)));
  }

  // Written once per test and reused, 64 bytes with byte i holding i.
  std::string DataFile() {
    if (data_.empty()) {
      std::vector<std::uint8_t> bytes(64);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
      data_ = temp.File("data.bin", bytes);
    }
    return data_;
  }

  FileDocument* Parse(FileParserLua* parser, std::uint16_t codeSize = 32) {
    return Open(DataFile(), parser, nullptr, codeSize, kBase);
  }

  // The lines the parser run wrote between "Main parser: '...'" and the
  // outcome lines ("Main parser return false.", "... error(s)", "... is ...").
  std::vector<std::string> ScriptLines() const {
    std::vector<std::string> lines = Texts(document->GetLog());
    std::vector<std::string> inside;
    bool in = false;
    for (const std::string& line : lines) {
      // The start line ("Main parser: ") also begins with "Main parser ", so it must be matched
      // first or the scan would stop at once.
      if (line.starts_with("Main parser: ")) {
        in = true;
        continue;
      }
      if (line.starts_with("Main parser ")) break;
      if (in) inside.push_back(line);
    }
    return inside;
  }

  // The "Main parser is ..." line without its duration.
  std::string Outcome() const {
    for (const std::string& line : Texts(document->GetLog())) {
      // Cut at " in ", which drops the duration, e.g. "Main parser is successed in ..." becomes
      // "Main parser is successed".
      if (line.starts_with("Main parser is ")) return line.substr(0, line.find(" in "));
    }
    return "(none)";
  }

  std::uint8_t StyleOf(const std::string& text) const {
    for (const LogLine& line : document->GetLog().Lines()) {
      if (line.text.ToUtf8() == text) return line.style;
    }
    // 0xFF means no line with that text was found.
    return 0xFF;
  }

 private:
  std::string data_;
};

TEST_F(FileParserLuaParse, InterfaceGlobalsCheckTheirArgumentsStrictly) {
  Parse(Script(R"(
  KvnFileAddDataSegment(id, base, 0, 64, 0)
  KvnFileLog(id, "r=" .. KvnFileLog(id, "text"))
  KvnFileLog(id, 5)
  KvnFileLog(id, 2.5)
  KvnFileLog(id, "code " .. KvnFileMakeCode(id, 4096.0))
  KvnFileLog(id, "float id " .. KvnFileLog(id + 0.0, "never"))
  KvnFileLog(id, "string id " .. KvnFileLog(tostring(id), "never"))
  KvnFileLog(id, "no text " .. KvnFileLog(id))
  KvnFileLog(id, "bool text " .. KvnFileLog(id, true))
  KvnFileLog(id, "table text " .. KvnFileLog(id, {}))
  KvnFileLog(id, "wide id " .. KvnFileLog(id + 0x100000000, "low 32 bits"))
  KvnFileLog(id, "type " .. math.type(KvnFileLog(id, "ü ✓")))
  KvnFileLog(id, "other " .. KvnFileLog(id + 1000, "no such document"))
  KvnFileLog(id, "extra " .. KvnFileLog(id, "a", "b", 3))
  KvnFileLog(id, "results " .. select("#", KvnFileMakeHex(id)))
  KvnFileLog(id, "zero is " .. tostring(not not KvnFileMakePerline(id, 0)))
  return 1)"));
  // The inner call of each line runs first, so "low 32 bits" precedes "wide id 1". Numbers are
  // logged as text, while floats, strings, booleans and tables in integer or text slots give 0.
  // "zero is true" shows only that a value returned, since Lua treats 0 as true.
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{
                               "text", "r=1", "5", "2.5", "code 0", "float id 0", "string id 0", "no text 0",
                               "bool text 0", "table text 0", "low 32 bits", "wide id 1", "ü ✓", "type integer",
                               "other 0", "a", "extra 1", "results 1", "zero is true"}));
  EXPECT_EQ(Outcome(), "Main parser is successed");
  EXPECT_TRUE(document->IsReady());
  // The float address made nothing and moved nothing.
  EXPECT_EQ(document->RunAddress(), kNoAddress);
}

TEST_F(FileParserLuaParse, InterfaceGlobalsReachTheDocument) {
  Parse(Script(R"(
  assert(KvnFileAddCodeSegment(id, base, 0, 32, 0) == 1)
  assert(KvnFileAddDataSegment(id, base + 32, 32, 32, 0) == 1)
  assert(KvnFileSegmentName(id, base + 32, "data") == 1)
  assert(KvnFileMakePerline(id, 0x100000004) == 1)  -- the low 32 bits: 4
  assert(KvnFileMakeDec(id) == 1)
  assert(KvnFileMakeWords(id, base + 32, 4) == 1)
  -- The flag is tested over all 64 bits, not the low byte only.
  assert(KvnFileMakeCollapse(id, base + 32, 8, 0x100) == 1)
  assert(KvnFileRunCommentOnline(id, "after the words") == 1)
  assert(KvnFileCommentline(id, base + 32, "line") == 1)
  assert(KvnFileMakeCodes(id, base, 2) == 1)
  assert(KvnFileSetRunAddress(id, 0x7000) == 0)
  return 1)"));
  // Only the refused run address writes a line; every other call asserted 1.
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{"Address 7000 not found"});
  EXPECT_EQ(Outcome(), "Main parser is successed");
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(document->SegmentAt(1)->Name().ToUtf8(), "data");
  EXPECT_TRUE(document->Collapses().IsClosed(kBase + 32));
  EXPECT_EQ(document->Collapses().EndOf(kBase + 32), kBase + 40);
  // After the 4 words from kBase+32, the run address is kBase+40, where the online comment lands.
  EXPECT_EQ(document->OnlineComments().GetComment(kBase + 40).ToUtf8(), "after the words");
  EXPECT_EQ(document->LineComments().GetComment(kBase + 32).ToUtf8(), "line");
  const Diza* words = DizaTable::Of(*document)->RegionOf(kBase + 32);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->attributes, DizaDataRecord(1, 4, false) | kDizaOwnFormat | kDizaDecimal);
  const Diza* code = DizaTable::Of(*document)->RegionOf(kBase);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(DizaKind(code->attributes), kDizaCode);
}

TEST_F(FileParserLuaParse, ResultsAboveZeroSucceed) {
  struct Row {
    std::string result;
    bool success;
  };
  // The result must be a positive 32-bit integer: '1' converts, 0x80000000 is negative as 32 bits,
  // and 0x100000000 keeps 0.
  const std::vector<Row> rows = {
      {"return 1", true},       {"return 7", true},          {"return '1'", true},
      {"return", false},        {"return nil", false},       {"return 0", false},
      {"return -1", false},     {"return 1.5", false},       {"return true", false},
      {"return 0x100000000", false},  // the low 32 bits are 0
      {"return 0x80000000", false},   // negative as a 32-bit value
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    // Each row rewrites script.lua, adds a new parser and opens a new document.
    Parse(Script("KvnFileAddDataSegment(id, base, 0, 64, 0)\n" + row.result));
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{});
    EXPECT_EQ(Outcome(), row.success ? "Main parser is successed" : "Main parser is failed");
    EXPECT_EQ(document->IsReady(), row.success);
  }
}

TEST_F(FileParserLuaParse, ALuaErrorIsAnErrorLineOfTheDocument) {
  FileParserLua* parser = Script("KvnFileAddDataSegment(id, base, 0, 64, 0)\n  error('broken format')");
  Parse(parser);
  const std::string error = parser->Path().ToUtf8() + ":6: broken format";
  EXPECT_EQ(ScriptLines(), std::vector<std::string>{error});
  EXPECT_EQ(StyleOf(error), kLogStyleError);
  EXPECT_EQ(Outcome(), "Main parser is failed");
  // The Lua error and "Main parser return false." are each counted.
  EXPECT_EQ(document->GetLog().ErrorCount(), 2);  // the Lua error and "Main parser return false."
  EXPECT_FALSE(document->IsReady());
}

TEST_F(FileParserLuaParse, WithoutAFileTheScriptKnewTheInterfaceGlobalsAreMissing) {
  FileParserLua* parser = Script("KvnFileAddDataSegment(id, base, 0, 64, 0)\n  return 1", false);
  Parse(parser);
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{parser->Path().ToUtf8() +
                                                          ":5: attempt to call a nil value (global "
                                                          "'KvnFileAddDataSegment')",
                                                      "No segment defined."}));
  EXPECT_FALSE(document->IsReady());
}

TEST_F(FileParserLuaParse, LibrariesWorkInsideParseFileAndPrintIsSilent) {
  Parse(Script(R"(
  KvnFileAddDataSegment(id, base, 0, 64, 0)
  print("x", nil, {}, setmetatable({}, {__tostring = function() return "shown" end}))
  local returned = select("#", print("y"))
  KvnFileLog(id, string.format("%s|%d|0x%X|%d|%s", path:sub(-8), id, base, codesize, returned))
  return 1)"),
        16);
  // print adds nothing to the log and returns no values, so returned is 0. path:sub(-8) is
  // "data.bin" and codesize is the 16 passed to Parse.
  EXPECT_EQ(ScriptLines(),
            std::vector<std::string>{StringW::Printf(u"data.bin|%u|0x1000|16|0", document->Id()).ToUtf8()});
  EXPECT_EQ(Outcome(), "Main parser is successed");
}

TEST_F(FileParserLuaParse, PrintRaisesWhatConvertingAnArgumentRaises) {
  // print converts each argument as the standard print does, so an argument
  // whose __tostring fails is a Lua error like any other.
  FileParserLua* parser = Script(R"(
  KvnFileAddDataSegment(id, base, 0, 64, 0)
  print(setmetatable({}, {__tostring = function() return {} end}))
  return 1)");
  Parse(parser);
  EXPECT_EQ(ScriptLines(),
            std::vector<std::string>{parser->Path().ToUtf8() + ":7: '__tostring' must return a string"});
  EXPECT_FALSE(document->IsReady());
}

TEST_F(FileParserLuaParse, AScriptLaysStructuresFromItsDefinitionsFile) {
  FileParserLua* parser = LoadScript(FixtureDir() + "structures.lua");
  auto definitions = std::make_shared<StureDefinitions>();
  ASSERT_TRUE(definitions->LoadStructures(parser->Path(), 0)) << definitions->ErrorReport().ToUtf8();
  // Definitions are found from the script's path: structures.lua leads to structures.sture beside
  // it.
  EXPECT_EQ(definitions->DefinitionsPath().ToUtf8(), FixtureDir() + "structures.sture");
  parser->SetStructures(definitions);
  Parse(parser, 0);
  EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"HDR 1", "Table 1", "Recursive call struct Node", "Node 1",
                                                     "Structure Missing not found", "Missing 0"}));
  EXPECT_EQ(Outcome(), "Main parser is failed");  // the recursion and the missing structure are errors
  EXPECT_EQ(document->GetLog().ErrorCount(), 2);

  LockGuard markup(document->MarkupLock());
  const DizaTable* regions = DizaTable::Of(*document);
  // HDR at 0x1000: magic (hexadecimal, unsigned), count (decimal, signed).
  EXPECT_EQ(document->OnlineComments().GetComment(kBase).ToUtf8(), "file magic");
  EXPECT_EQ(document->OnlineComments().GetComment(kBase + 2).ToUtf8(), "count");
  EXPECT_EQ(regions->RegionOf(kBase)->attributes, DizaDataRecord(1, 1, false) | kDizaOwnFormat);
  EXPECT_EQ(regions->RegionOf(kBase + 2)->attributes,
            DizaDataRecord(1, 1, false) | kDizaOwnFormat | kDizaDecimal | kDizaSigned);
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 4);
  EXPECT_FALSE(document->Collapses().IsClosed(kBase));
  // Table at 0x1010: a [2][3] array of words, 6 per line as the script set.
  EXPECT_EQ(regions->RegionOf(0x1010)->attributes, DizaDataRecord(1, 6, false) | kDizaOwnFormat);
  // A [2][3] array of words is 6 words, 12 bytes, so it ends at 0x101C.
  EXPECT_EQ(regions->RegionEnd(0x1010), 0x101C);
  EXPECT_EQ(document->Collapses().EndOf(0x1010), 0x101C);
  // Node at 0x1020: its word, then the recursion stops it.
  EXPECT_EQ(document->Collapses().EndOf(0x1020), 0x1022);
}

}  // namespace
}  // namespace kv::testing_parsers
