// The two interface extensions, KvnFileAddName and KvnFileMakeData, called as
// C functions and as Lua globals, and the structure keywords of every element
// size. A 64-byte file is opened as one segment at kBase by the internal
// parser; the calls then mark it up as a parser would.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/global_name.h"
#include "kvn_api.h"
#include "listing/diza.h"
#include "parser_test_support.h"
#include "parsers/file_parser_binary.h"
#include "parsers/file_parser_lua.h"
#include "parsers/probe_record.h"
#include "parsers/sture_definitions.h"

namespace kv::testing_parsers {
namespace {

// Exercises the two exported extensions, and the structure keywords, against a document opened
// over a 64-byte file whose byte n holds the value n, mapped at kBase. The KvnExtensions fixture
// opens that document with OpenData, which builds a structure set and a binary parser around it.
// It then notes the log's line count, so NewLines returns only what later calls wrote. Tests read
// results back through DizaTable region attributes and ends, the name store and the log. Region
// reads happen under the document's markup lock.
constexpr Address kBase = 0x1000;
constexpr std::int64_t kFileSize = 64;

class KvnExtensions : public ParseRunTest {
 protected:
  // Parses the definition text (empty by default) into a fresh structure set and gives it to a
  // binary parser owned by parsers. It then opens data.bin with code size 0 at kBase. A failed
  // ASSERT here returns only from this helper, not from the calling test.
  void OpenData(const std::u16string& definitions = u"") {
    set = std::make_shared<StureDefinitions>();
    ASSERT_TRUE(set->ParseText(definitions)) << set->ErrorReport().ToUtf8();
    auto binary = std::make_unique<FileParserBinary>();
    binary->SetStructures(set);
    BFileParser* parser = parsers.Add(std::move(binary));
    Open(temp.File("data.bin", Bytes()), parser, nullptr, 0, kBase);
    ASSERT_TRUE(document->IsReady());
    // Taken after the open, so the open's own log lines never show up in NewLines.
    firstNewLine = document->GetLog().LineCount();
  }

  // Byte i holds i, so the byte at kBase + 0x20 reads 0x20.
  static std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> bytes(kFileSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
  }

  std::uint32_t Id() const { return document->Id(); }
  std::vector<std::string> NewLines() const { return LogFrom(firstNewLine); }
  // Yields the attribute word of the region holding address. Find returning a negative index means
  // no region, which reads as 0xFFFFFFFF. Callers hold the markup lock.
  std::uint32_t RegionAt(Address address) const {
    const DizaTable* regions = DizaTable::Of(*document);
    const std::int32_t i = regions->Find(address);
    return i >= 0 ? regions->At(i).attributes : 0xFFFFFFFFu;
  }
  Address RegionEnd(Address address) const { return DizaTable::Of(*document)->RegionEnd(address); }
  // Names come back in the store's order for that address, which is not the order they were added
  // (see second_name before start).
  std::vector<std::string> NamesAt(Address address) const {
    std::vector<std::string> texts;
    for (std::int32_t n = 0; n < document->Names().NameCountAt(address); ++n) {
      texts.push_back(document->Names().NameAt(address, n).ToUtf8());
    }
    return texts;
  }

  // Shared with the binary parser through SetStructures.
  std::shared_ptr<StureDefinitions> set;
  std::int32_t firstNewLine = 0;
};

// RTLD_DEFAULT searches the process's global symbols, so both names must be exported by the
// running program.
TEST(KvnExtensionExports, TheProgramExportsTheExtensions) {
  for (const char* name : {"KvnFileAddName", "KvnFileMakeData"}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

TEST_F(KvnExtensions, MakeDataLaysElementsOfEachSizeAndMovesTheRunAddress) {
  OpenData();
  struct Row {
    std::uint32_t elementSize;
    std::int32_t count;
    std::uint32_t elementShift;
  };
  // One region after another: 3 bytes, 2 words, 2 dwords, 2 qwords = 35 bytes.
  const std::vector<Row> rows = {{1, 3, 0}, {2, 2, 1}, {4, 2, 2}, {8, 2, 3}};
  // Set before any MakeData, so every region made below carries 4 per line and the decimal flag.
  ASSERT_EQ(KvnFileMakePerline(Id(), 4), 1);
  ASSERT_EQ(KvnFileMakeDec(Id()), 1);
  Address at = kBase;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.elementSize);
    EXPECT_EQ(KvnFileMakeData(Id(), at, row.elementSize, row.count), 1);
    // Worked through the rows: bytes end at kBase+3, words at kBase+7, dwords at kBase+15, qwords
    // at kBase+31.
    const Address end = at + row.elementSize * row.count;
    // Each make moves the run address to its region's end, which becomes the next row's start.
    EXPECT_EQ(document->RunAddress(), end);
    LockGuard markup(document->MarkupLock());
    // Elements per line: the run format's 4; the decimal choice of MakeDec.
    EXPECT_EQ(RegionAt(at), DizaDataRecord(row.elementShift, 4, false) | kDizaOwnFormat | kDizaDecimal);
    EXPECT_EQ(RegionEnd(at), end);
    at = end;
  }
  EXPECT_EQ(NewLines(), std::vector<std::string>{});
  EXPECT_EQ(document->GetLog().ErrorCount(), 0);
}

// Element size 2 must give the same attributes and length as MakeWords. 5 words span 10 bytes, at
// kBase and again at kBase+0x20.
TEST_F(KvnExtensions, MakeDataOfWordsIsMakeWords) {
  OpenData();
  ASSERT_EQ(KvnFileMakePerline(Id(), 3), 1);
  ASSERT_EQ(KvnFileMakeWords(Id(), kBase, 5), 1);
  const Address wordsEnd = document->RunAddress();
  std::uint32_t words;
  {
    LockGuard markup(document->MarkupLock());
    words = RegionAt(kBase);
  }
  ASSERT_EQ(KvnFileMakeData(Id(), kBase + 0x20, 2, 5), 1);
  EXPECT_EQ(document->RunAddress() - (kBase + 0x20), wordsEnd - kBase);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(RegionAt(kBase + 0x20), words);
}

TEST_F(KvnExtensions, MakeDataRefusalsStoreTheRunAddressAndMakeNothing) {
  OpenData();
  struct Row {
    const char* what;
    Address address;
    std::uint32_t elementSize;
    std::int32_t count;
    std::vector<std::string> lines;
  };
  // Only sizes 1, 2, 4 and 8 with a positive count are accepted. The last row needs 8 bytes where
  // only 4 remain before kBase+64. Only the unknown address writes a log line; rows with no
  // expected lines skip the log check.
  const std::vector<Row> rows = {
      {"element size 0", kBase + 4, 0, 1, {}},
      {"element size 3", kBase + 4, 3, 1, {}},
      {"element size 16", kBase + 4, 16, 1, {}},
      {"element size 2^32 - 1", kBase + 4, 0xFFFFFFFFu, 1, {}},
      {"count 0", kBase + 8, 4, 0, {}},
      {"count -1", kBase + 8, 4, -1, {}},
      {"outside every segment", 0x9000, 1, 1, {"Address 9000 not found"}},
      {"past the segment's end", kBase + kFileSize - 4, 8, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    firstNewLine = document->GetLog().LineCount();
    EXPECT_EQ(KvnFileMakeData(Id(), row.address, row.elementSize, row.count), 0);
    // Even a refused call sets the run address to the address it was given.
    EXPECT_EQ(document->RunAddress(), row.address);
    if (!row.lines.empty()) {
      EXPECT_EQ(NewLines(), row.lines);
    }
    LockGuard markup(document->MarkupLock());
    EXPECT_NE(DizaKind(RegionAt(row.address)), kDizaData);
  }
  // An unknown document id is refused the same way.
  EXPECT_EQ(KvnFileMakeData(Id() + 1000, kBase, 1, 1), 0);
}

TEST_F(KvnExtensions, AddNameFollowsTheRulesOfTheNameStore) {
  OpenData();
  struct Row {
    Address address;
    const char16_t* name;
    std::uint8_t result;
  };
  // Names with '@' and mangled names pass. Every attempt at kBase+24 fails, while an address
  // outside the segments and a second name at kBase succeed.
  const std::vector<Row> rows = {
      {kBase, u"start", 1},
      {kBase + 8, u"printf@plt", 1},
      {kBase + 16, u"_ZN3foo3barEv", 1},
      {kBase + 24, u"start", 0},          // taken
      {kBase + 24, u"start.cold", 0},     // start.cold and start match
      {kBase + 24, u"9lives", 0},         // a digit first
      {kBase + 24, u"with space", 0},     // not a name character
      {kBase + 24, u"", 0},
      {kBase + 24, nullptr, 0},
      {-1, u"negative", 0},
      {0x9000, u"outside_segments", 1},  // the store does not look at segments
      {kBase, u"second_name", 1},        // an address may carry several names
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name != nullptr ? StringW(row.name).ToUtf8() : "(null)");
    EXPECT_EQ(KvnFileAddName(Id(), row.address, row.name), row.result);
  }
  EXPECT_EQ(KvnFileAddName(Id() + 1000, kBase + 32, u"no_document"), 0);
  EXPECT_EQ(NewLines(), std::vector<std::string>{});
  EXPECT_EQ(document->GetLog().ErrorCount(), 0);
  // Five accepted: start, printf@plt, _ZN3foo3barEv, outside_segments and second_name.
  EXPECT_EQ(document->Names().Count(), 5);
  EXPECT_EQ(NamesAt(kBase), (std::vector<std::string>{"second_name", "start"}));
  EXPECT_EQ(NamesAt(kBase + 24), std::vector<std::string>{});
  // Names of the blank kind, like the user's.
  EXPECT_EQ(BName::KindOf(document->Names().NameTextAt(kBase + 8, 0)), kNameKindUser);
}

TEST_F(KvnExtensions, StructureKeywordsLayElementsOfTheirSizeAndFormat) {
  OpenData(
      u"typedef struct {\n"
      u"  BYTE b; DWORD d; QWORD q; WORD w;\n"
      u"  char c; long l; __int64 i; short s;\n"
      u"  BYTE pad[3];\n"
      u"} ALL;\n");
  ASSERT_EQ(KvnFileMakeStruct(Id(), kBase, u"ALL"), 1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{});
  LockGuard markup(document->MarkupLock());
  struct Row {
    Address offset;
    std::uint32_t elementShift;
    bool decimalSigned;
    const char* comment;
  };
  // Fields are packed with no alignment: q sits at 5, right after the 4-byte d at 1. The C type
  // names get decimal signed formats, the upper-case ones only their own format. Each field's name
  // becomes its online comment.
  const std::vector<Row> rows = {
      {0, 0, false, "b"}, {1, 2, false, "d"}, {5, 3, false, "q"},  {13, 1, false, "w"},
      {15, 0, true, "c"}, {16, 2, true, "l"}, {20, 3, true, "i"}, {28, 1, true, "s"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    const std::uint32_t format = row.decimalSigned ? kDizaOwnFormat | kDizaDecimal | kDizaSigned : kDizaOwnFormat;
    EXPECT_EQ(RegionAt(kBase + row.offset), DizaDataRecord(row.elementShift, 1, false) | format);
    // One element per field: shift 3 ends the region 8 bytes on.
    EXPECT_EQ(RegionEnd(kBase + row.offset), kBase + row.offset + (1 << row.elementShift));
    EXPECT_EQ(document->OnlineComments().GetComment(kBase + row.offset).ToUtf8(), row.comment);
  }
  // pad[3] is one region of three bytes, ending the 33-byte structure.
  EXPECT_EQ(RegionAt(kBase + 30), DizaDataRecord(0, 1, false) | kDizaOwnFormat);
  EXPECT_EQ(RegionEnd(kBase + 30), kBase + 33);
  // The run address and the structure's collapse both end after pad.
  EXPECT_EQ(document->RunAddress(), kBase + 33);
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 33);
}

TEST(StureKeywords, TypeWordsAndKeywordPairs) {
  StureDefinitions set;
  ASSERT_TRUE(set.ParseText(u"typedef struct { BYTE a; DWORD b; QWORD c; char d; long e; __int64 f[4]; } K;\n"))
      << set.ErrorReport().ToUtf8();
  const Struct* k = set.FindStruct(u"K");
  ASSERT_NE(k, nullptr);
  const std::vector<std::uint32_t> types = {kStureTypeByte, kStureTypeDword, kStureTypeQword,
                                            kStureTypeChar, kStureTypeLong,  kStureTypeInt64};
  ASSERT_EQ(k->fields.Count(), static_cast<std::int32_t>(types.size()));
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(k->fields.At(static_cast<std::int32_t>(i)).type, types[i]) << i;
    EXPECT_TRUE(IsStureNumericKind(types[i]));
  }
  EXPECT_EQ(k->fields.At(5).count, 4);

  // Two keywords never form a type; keywords are case-sensitive words, so
  // other spellings are unknown type names; a keyword is no field name.
  for (const char16_t* text : {u"typedef struct { long long x; } L;\n", u"typedef struct { BYTE DWORD; } L;\n",
                               u"typedef struct { dword x; } L;\n", u"typedef struct { Byte x; } L;\n",
                               u"typedef struct { int64 x; } L;\n"}) {
    SCOPED_TRACE(StringW(text).ToUtf8());
    // A failed parse leaves no structure L behind.
    EXPECT_FALSE(set.ParseText(text));
    EXPECT_EQ(set.FindStruct(u"L"), nullptr);
  }
  // A count source may be a field of any numeric kind.
  ASSERT_TRUE(set.ParseText(u"typedef struct { DWORD n; QWORD v[n]; } C;\n")) << set.ErrorReport().ToUtf8();
  // A count taken from another field stores 0 in count.
  EXPECT_EQ(set.FindStruct(u"C")->fields.At(1).count, 0);
}

// The Lua globals of the extensions check their arguments like the twenty.
TEST_F(KvnExtensions, LuaGlobalsOfTheExtensions) {
  // Expected results in order: the string name 1; a float address, a number name and a table name
  // 0; ptr@plt 1. Then the dword data 1; a float size and a string count 0; the 33-bit size 1, cut
  // to 8; and an argument-less call still returns an integer.
  const std::string text = R"(
function ApiVersionUsed() return 2506 end
function IKnowThisFile(path) return 0x1000, 32, 1, 0 end
function ParseFile(id, path, base, codesize)
  KvnFileAddCodeSegment(id, base, 0, 64, 0)
  local r = {}
  r[#r + 1] = KvnFileAddName(id, base, "entry")
  r[#r + 1] = KvnFileAddName(id, base + 2.0, "float")
  r[#r + 1] = KvnFileAddName(id, base + 4, 1234)
  r[#r + 1] = KvnFileAddName(id, base + 6, {})
  r[#r + 1] = KvnFileAddName(id, base + 8, "ptr@plt")
  r[#r + 1] = KvnFileMakeData(id, base + 16, 4, 2)
  r[#r + 1] = KvnFileMakeData(id, base + 32, 4.0, 2)
  r[#r + 1] = KvnFileMakeData(id, base + 32, 8, "2")
  r[#r + 1] = KvnFileMakeData(id, base + 32, 0x100000008, 1)  -- the low 32 bits: 8
  r[#r + 1] = math.type(KvnFileMakeData(id))
  KvnFileLog(id, table.concat(r, " "))
  return 1
end
)";
  auto lua = std::make_unique<FileParserLua>();
  const std::string path = temp.File("ext.lua", std::vector<std::uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(lua->Load(StringW::FromUtf8(path))) << lua->ErrorText().ToUtf8();
  const std::string data = temp.File("data.bin", Bytes());
  ProbeRecord probe(StringW::FromUtf8(data));
  // Probing first defines the interface globals, which ParseFile calls.
  ASSERT_TRUE(lua->IKnowThisFile(probe)) << lua->ErrorText().ToUtf8();
  Open(data, parsers.Add(std::move(lua)), nullptr, 32, kBase);
  ASSERT_TRUE(document->IsReady());
  std::vector<std::string> lines = Texts(document->GetLog());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1 0 0 0 1 1 0 0 1 integer"), lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_EQ(NamesAt(kBase), std::vector<std::string>{"entry"});
  EXPECT_EQ(NamesAt(kBase + 8), std::vector<std::string>{"ptr@plt"});
  LockGuard markup(document->MarkupLock());
  // Dwords, one per line, with no format flags since no Perline or Dec call ran.
  EXPECT_EQ(RegionAt(kBase + 16), DizaDataRecord(2, 1, false));
  EXPECT_EQ(RegionEnd(kBase + 16), kBase + 24);
  EXPECT_EQ(DizaKind(RegionAt(kBase + 32)), kDizaData);
  // One qword from the size truncated to its low 32 bits.
  EXPECT_EQ(RegionEnd(kBase + 32), kBase + 40);
}

}  // namespace
}  // namespace kv::testing_parsers
