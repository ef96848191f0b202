// The exported interface: the twenty functions called by a parser library
// loaded at run time, the run cursor rules, and the lookup by identifier.
#include <dlfcn.h>

#include <string>
#include <vector>

#include "kvn_api.h"
#include "listing/b_maker_data.h"
#include "listing/diza.h"
#include "parser_test_support.h"
#include "parsers/file_parser_binary.h"

namespace kv::testing_parsers {
namespace {

TEST(KvnExports, TheProgramExportsAllTwentyFunctions) {
  for (const char* name :
       {"KvnFileAddCodeSegment", "KvnFileAddDataSegment", "KvnFileSegmentName", "KvnFileCommentline",
        "KvnFileRunCommentline", "KvnFileRunCommentOnline", "KvnFileLog", "KvnFileMakeCollapse",
        "KvnFileSetRunAddress", "KvnFileMakeCode", "KvnFileMakeCodes", "KvnFileMakeDump", "KvnFileRunDump",
        "KvnFileMakeWords", "KvnFileRunWords", "KvnFileRunWord", "KvnFileMakeStruct", "KvnFileMakeHex",
        "KvnFileMakeDec", "KvnFileMakePerline"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

// The plug-in writes the result of each call into its last line, in the
// order of its ParseFile (twenty_plugin.c); the rows name them.
TEST_F(ParseRunTest, ALibraryMarksAFileUpWithTheTwentyFunctions) {
  BFileParser* twenty = parsers.Add(LoadPlugin("twenty"));
  const std::string path = temp.File("twenty.bin", std::vector<std::uint8_t>(0x100, 0x90));
  FileDocument* doc = Open(path, twenty);

  const std::vector<std::pair<const char*, char>> calls = {
      {"Log with an unknown identifier", '0'},
      {"RunWord without a run address", '0'},
      {"AddCodeSegment 1000", '1'},
      {"AddDataSegment 2000", '1'},
      {"SegmentName 1000 CODE", '1'},
      {"SegmentName 1001", '0'},
      {"Commentline 9000 outside every segment", '1'},
      {"SetRunAddress 3000", '0'},
      {"SetRunAddress 2000", '1'},
      {"RunCommentline", '1'},
      {"RunCommentOnline", '1'},
      {"MakePerline 1000", '1'},
      {"MakePerline 0", '0'},
      {"MakeDec", '1'},
      {"MakeHex", '1'},
      {"MakeWords 2000 x4", '1'},
      {"RunWords x2", '1'},
      {"RunWord", '1'},
      {"MakeWords 2010 x0", '0'},
      {"MakeDump 2020 40 closed", '1'},
      {"RunDump 10", '1'},
      {"MakeCode 1000", '1'},
      {"MakeCodes 1010 10", '1'},
      {"MakeCollapse 1040 10 closed", '1'},
      {"MakeCode 5000", '0'},
      {"MakeStruct HDR without definitions", '0'},
  };
  std::string results;
  for (const auto& call : calls) results += call.second;
  const std::vector<std::string> lines = LogFrom(2);
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Address  not found");  // the run address -1 prints as empty text
  EXPECT_EQ(lines[1], "No segment 1001 found for name 'bad'");
  EXPECT_EQ(lines[2], "Address 3000 not found");
  EXPECT_EQ(lines[3], "Address 5000 not found");
  EXPECT_EQ(lines[4], "Structure HDR not found");
  ASSERT_EQ(lines[5].substr(0, 9), "results: ");
  const std::string got = lines[5].substr(9);
  ASSERT_EQ(got.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(got[i], calls[i].second) << calls[i].first;
  // Only the missing structure is an error; "Address %s not found" is not.
  EXPECT_EQ(lines[6], "Main parser error(s): 1");
  EXPECT_EQ(doc->GetLog().ErrorCount(), 1);

  LockGuard markup(doc->MarkupLock());
  EXPECT_EQ(doc->SegmentAt(0)->Name().ToUtf8(), "CODE");
  EXPECT_EQ(doc->LineComments().GetComment(0x9000).ToUtf8(), "outside");
  EXPECT_EQ(doc->LineComments().GetComment(0x2000).ToUtf8(), "line comment");
  EXPECT_EQ(doc->OnlineComments().GetComment(0x2000).ToUtf8(), "on-line comment");
  // Run format: 255 per line, explicit hexadecimal.
  const std::uint32_t format = doc->RunFormat();
  EXPECT_EQ(format & 0x600000FFu, 0x200000FFu);
  // MakeStruct stored its address before it failed.
  EXPECT_EQ(doc->RunAddress(), 0x2070);

  const DizaTable* table = DizaTable::Of(*doc);
  ASSERT_NE(table, nullptr);
  const auto recordAt = [&](Address address) -> std::int64_t {
    const std::int32_t i = table->Find(address);
    return i >= 0 ? static_cast<std::int64_t>(table->At(i).attributes) : -1;
  };
  EXPECT_EQ(recordAt(0x2000), BMakerData::Record(format, 2, 8));
  EXPECT_EQ(recordAt(0x2008), BMakerData::Record(format, 2, 4));
  EXPECT_EQ(recordAt(0x200C), BMakerData::Record(format, 2, 2));
  EXPECT_EQ(recordAt(0x2020), kDizaDumpRecord);
  EXPECT_EQ(recordAt(0x2060), kDizaDumpRecord);
  EXPECT_EQ(recordAt(0x1000), DizaCodeRecord(32));
  EXPECT_EQ(recordAt(0x1010), DizaCodeRecord(32));
  // A dump longer than a dump line got its own collapse, closed as asked; the
  // short one got none.
  EXPECT_TRUE(doc->Collapses().HasCollapseAt(0x2020));
  EXPECT_TRUE(doc->Collapses().IsClosed(0x2020));
  EXPECT_EQ(doc->Collapses().EndOf(0x2020), 0x2060);
  EXPECT_FALSE(doc->Collapses().HasCollapseAt(0x2060));
  EXPECT_TRUE(doc->Collapses().IsClosed(0x1040));
  EXPECT_EQ(doc->Collapses().EndOf(0x1040), 0x1050);
}

TEST_F(ParseRunTest, CodeSegmentOfADataFileIsRefusedButADataSegmentIsAdded) {
  BFileParser* twenty = parsers.Add(LoadPlugin("twenty"));
  FileDocument* doc = Open(temp.File("data.bin", std::vector<std::uint8_t>(0x100)), twenty, nullptr, 0);
  const std::vector<std::string> lines = LogFrom(2);
  ASSERT_GE(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Illegal code segment 1000 for data file");
  EXPECT_EQ(lines[1], "results: 01");
  EXPECT_EQ(doc->GetLog().LineAt(2).style, kLogStyleError);
  EXPECT_EQ(doc->SegmentCount(), 1);
}

// The functions called directly on an open document, outside a parse run.
TEST_F(ParseRunTest, RunCursorRules) {
  BFileParser* binary = parsers.Add(std::make_unique<FileParserBinary>());
  FileDocument* doc = Open(temp.File("cursor.bin", std::vector<std::uint8_t>(0x100, 0x90)), binary);
  const std::uint32_t id = doc->Id();
  const std::int32_t first = doc->GetLog().LineCount();

  // Words at a, a + 8 and the run address at a + 12.
  EXPECT_EQ(KvnFileSetRunAddress(id, 0x1040), 1);
  EXPECT_EQ(KvnFileRunWords(id, 4), 1);
  EXPECT_EQ(doc->RunAddress(), 0x1048);
  EXPECT_EQ(KvnFileRunWords(id, 2), 1);
  EXPECT_EQ(doc->RunAddress(), 0x104C);
  // Counts of 0 or less fail without a line and leave the run address.
  EXPECT_EQ(KvnFileRunWords(id, 0), 0);
  EXPECT_EQ(KvnFileRunWords(id, -3), 0);
  EXPECT_EQ(doc->RunAddress(), 0x104C);

  // Hex after Dec: explicit hexadecimal; neither touches the signed bit.
  for (const std::uint32_t sign : {0u, 0x80000000u}) {
    doc->SetRunFormat(0x00000007u | sign);
    EXPECT_EQ(KvnFileMakeDec(id), 1);
    EXPECT_EQ(doc->RunFormat(), 0x60000007u | sign);
    EXPECT_EQ(KvnFileMakeHex(id), 1);
    EXPECT_EQ(doc->RunFormat(), 0x20000007u | sign);
  }
  EXPECT_EQ(KvnFileMakePerline(id, 1000), 1);
  EXPECT_EQ(doc->RunFormat() & 0xFFu, 255u);
  EXPECT_EQ(KvnFileMakePerline(id, 3), 1);
  EXPECT_EQ(doc->RunFormat() & 0xFFu, 3u);
  EXPECT_EQ(KvnFileMakePerline(id, 0), 0);
  EXPECT_EQ(doc->RunFormat() & 0xFFu, 3u);

  // A Make function outside every segment keeps its address as run address.
  EXPECT_EQ(KvnFileMakeCode(id, 0x8000), 0);
  EXPECT_EQ(doc->RunAddress(), 0x8000);
  EXPECT_EQ(KvnFileRunCommentline(id, u"nowhere"), 0);
  EXPECT_EQ(doc->LineComments().Count(), 0);
  // SetRunAddress outside keeps the old run address.
  EXPECT_EQ(KvnFileSetRunAddress(id, 0x2000), 0);
  EXPECT_EQ(doc->RunAddress(), 0x8000);
  // Null texts are empty texts.
  EXPECT_EQ(KvnFileLog(id, nullptr), 1);

  const std::vector<std::string> lines = LogFrom(first);
  EXPECT_EQ(lines, (std::vector<std::string>{"Address 8000 not found", "Address 8000 not found",
                                             "Address 2000 not found", ""}));
  EXPECT_EQ(doc->GetLog().ErrorCount(), 0);
}

TEST_F(ParseRunTest, UnknownOrClosedDocumentIsNeverTouched) {
  BFileParser* binary = parsers.Add(std::make_unique<FileParserBinary>());
  FileDocument* doc = Open(temp.File("closed.bin", std::vector<std::uint8_t>(0x40, 0x90)), binary);
  const std::uint32_t id = doc->Id();
  const std::int32_t lines = doc->GetLog().LineCount();
  const Address run = doc->RunAddress();
  for (const std::uint32_t unknown : {0u, id + 1000u}) {
    EXPECT_EQ(KvnFileLog(unknown, u"x"), 0);
    EXPECT_EQ(KvnFileAddDataSegment(unknown, 0x9000, 0, 0x10, 0), 0);
    EXPECT_EQ(KvnFileSetRunAddress(unknown, 0x1000), 0);
    EXPECT_EQ(KvnFileMakeCode(unknown, 0x1000), 0);
    EXPECT_EQ(KvnFileMakeStruct(unknown, 0x1000, u"S"), 0);
    EXPECT_EQ(KvnFileMakePerline(unknown, 4), 0);
  }
  EXPECT_EQ(doc->GetLog().LineCount(), lines);
  EXPECT_EQ(doc->RunAddress(), run);
  EXPECT_EQ(doc->SegmentCount(), 1);

  // A closed document's identifier finds nothing any more.
  doc->Close();
  const std::int32_t closedLines = doc->GetLog().LineCount();
  EXPECT_EQ(KvnFileLog(id, u"late"), 0);
  EXPECT_EQ(KvnFileCommentline(id, 0x1000, u"late"), 0);
  EXPECT_EQ(doc->GetLog().LineCount(), closedLines);
}

}  // namespace
}  // namespace kv::testing_parsers
