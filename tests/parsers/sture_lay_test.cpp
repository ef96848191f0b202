// Laying structures over a document through KvnFileMakeStruct: on-line
// comments, words in the field's format, the run address, the collapses, the
// count source, the recursion guard, a missing structure, nested structures,
// addresses outside the segments, and two documents laying at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/file_document.h"
#include "kvn_api.h"
#include "listing/diza.h"
#include "parser_test_support.h"
#include "parsers/file_parser_binary.h"
#include "parsers/sture_definitions.h"

namespace kv::testing_parsers {
namespace {

// The data file is 64 bytes, so its single segment spans kBase..kBase + 0x40. For example, kBase +
// 0x3E is its last word and 0x1040 is the first address outside it.
constexpr Address kBase = 0x1000;

// Each test calls OpenWith first. firstNewLine and errorsBefore are snapshots taken after the
// open, so NewLines and NewErrors count only what the laying itself added. A test may reset
// firstNewLine to start counting again.
class StureLay : public ParseRunTest {
 protected:
  // Opens a 64-byte data file at kBase with the internal parser carrying the
  // definitions text.
  void OpenWith(const std::u16string& definitions) {
    // The set is shared between the parser and the fixture so that a test can inspect the
    // definitions, such as a structure's inUse flag, after laying.
    set = std::make_shared<StureDefinitions>();
    // A failed ASSERT here returns only from OpenWith, and the streamed report shows the
    // definitions' caret lines.
    ASSERT_TRUE(set->ParseText(definitions)) << set->ErrorReport().ToUtf8();
    auto binary = std::make_unique<FileParserBinary>();
    binary->SetStructures(set);
    parser = parsers.Add(std::move(binary));
    std::vector<std::uint8_t> bytes(64);
    // Each byte holds its own offset, so the file's contents are the same in every test.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    data = temp.File("data.bin", bytes);
    Open(data, parser, nullptr, 0, kBase);
    ASSERT_TRUE(document->IsReady());
    // The lines and errors produced by the open itself are excluded from every later count.
    firstNewLine = document->GetLog().LineCount();
    errorsBefore = document->GetLog().ErrorCount();
  }

  // This goes through the same exported entry point a parser library uses, addressed by the
  // document's identifier.
  std::uint8_t MakeStruct(Address address, const char16_t* name) {
    return KvnFileMakeStruct(document->Id(), address, name);
  }

  std::vector<std::string> NewLines() const { return LogFrom(firstNewLine); }
  std::int32_t NewErrors() const { return document->GetLog().ErrorCount() - errorsBefore; }
  // This tells an error line (kLogStyleError) from a plain line (0), since some refusals log
  // plainly yet still count as errors.
  std::uint8_t StyleOfLastLine() const {
    return document->GetLog().LineAt(document->GetLog().LineCount() - 1).style;
  }

  // Callers hold the markup lock while reading comments and regions.
  std::string Online(Address address) const { return document->OnlineComments().GetComment(address).ToUtf8(); }
  // This returns the attributes of the region containing address, or 0xFFFFFFFF when Find gives a
  // negative index, which no expectation uses, so a missing region fails the comparison.
  std::uint32_t RegionAt(Address address) const {
    const DizaTable* regions = DizaTable::Of(*document);
    const std::int32_t i = regions->Find(address);
    return i >= 0 ? regions->At(i).attributes : 0xFFFFFFFFu;
  }

  std::shared_ptr<StureDefinitions> set;
  BFileParser* parser = nullptr;
  std::string data;
  std::int32_t firstNewLine = 0;
  std::int32_t errorsBefore = 0;
};

// kWordHex is the region a single WORD field gets. kWordDecimalSigned adds the decimal and signed
// bits that a short field gets.
constexpr std::uint32_t kWordHex = DizaDataRecord(1, 1, false) | kDizaOwnFormat;
constexpr std::uint32_t kWordDecimalSigned = kWordHex | kDizaDecimal | kDizaSigned;

// magic lies at kBase and count at kBase + 2. The run address then moves past both to kBase + 4,
// and the open collapse covers exactly those four bytes. A field without a comment gets its name
// as its on-line comment.
TEST_F(StureLay, HeaderFieldsBecomeCommentsAndWordsInTheirFormat) {
  OpenWith(u"typedef struct { WORD magic; // file magic\nshort count; } HDR;\n");
  ASSERT_EQ(KvnFileMakePerline(document->Id(), 8), 1);
  EXPECT_EQ(MakeStruct(kBase, u"HDR"), 1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{});
  EXPECT_EQ(NewErrors(), 0);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(Online(kBase), "file magic");
  EXPECT_EQ(Online(kBase + 2), "count");
  EXPECT_EQ(RegionAt(kBase), kWordHex);
  EXPECT_EQ(RegionAt(kBase + 2), kWordDecimalSigned);
  EXPECT_EQ(document->RunAddress(), kBase + 4);
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 4);
  EXPECT_FALSE(document->Collapses().IsClosed(kBase));
  // The last field's format stays in the run format; elements per line kept.
  EXPECT_EQ(document->RunFormat(), 8u | kRunFormatExplicit | kRunFormatDecimal | kRunFormatSigned);
}

// t holds 2 × 3 shorts, which is 12 bytes from kBase + 8 to kBase + 20. That region carries the 3
// elements per line set just before. w follows at kBase + 20, leaving the run address at kBase +
// 22.
TEST_F(StureLay, ArraysUseTheElementsPerLineOfTheRunFormat) {
  OpenWith(u"typedef struct { short t[2][3]; WORD w; } T;\n");
  ASSERT_EQ(KvnFileMakePerline(document->Id(), 3), 1);
  EXPECT_EQ(MakeStruct(kBase + 8, u"T"), 1);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(Online(kBase + 8), "t");
  EXPECT_EQ(RegionAt(kBase + 8), DizaDataRecord(1, 3, false) | kDizaOwnFormat | kDizaDecimal | kDizaSigned);
  EXPECT_EQ(RegionAt(kBase + 20), kWordHex);
  EXPECT_EQ(document->RunAddress(), kBase + 22);
  EXPECT_EQ(document->Collapses().EndOf(kBase + 8), kBase + 22);
}

// v takes its count from n, and the structure stops at v. v still gets its comment, but not a
// plain word region. after is never laid (kBase + 4 has no comment), the run address and collapse
// end just past n at kBase + 2, and the call returns 1 with no error.
TEST_F(StureLay, ACountSourceFieldStopsTheStructureWhichStillCounts) {
  OpenWith(u"typedef struct { WORD n; WORD v[n]; WORD after; } R;\n");
  EXPECT_EQ(MakeStruct(kBase, u"R"), 1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{});
  EXPECT_EQ(NewErrors(), 0);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(RegionAt(kBase), kWordHex);
  EXPECT_EQ(Online(kBase + 2), "v");
  EXPECT_NE(RegionAt(kBase + 2), kWordHex);
  EXPECT_EQ(Online(kBase + 4), "");
  EXPECT_EQ(document->RunAddress(), kBase + 2);
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 2);
}

// a is laid at kBase, and next stops the laying with a plain-style line that still counts as one
// error. inUse must be cleared afterwards, or every later laying of S would be refused.
TEST_F(StureLay, AStructureInsideItselfIsARecursionError) {
  OpenWith(u"typedef struct S;\ntypedef struct S { WORD a; S next; WORD b; } S;\n");
  EXPECT_EQ(MakeStruct(kBase, u"S"), 1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"Recursive call struct S"});
  EXPECT_EQ(StyleOfLastLine(), 0);
  EXPECT_EQ(NewErrors(), 1);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(document->RunAddress(), kBase + 2);
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 2);
  EXPECT_FALSE(set->FindStruct(u"S")->inUse);
}

// An unknown name is the only case here returning 0. It leaves the run address where it was.
TEST_F(StureLay, AnUnknownStructureIsAnErrorLine) {
  OpenWith(u"typedef struct { WORD a; } A;\n");
  EXPECT_EQ(MakeStruct(kBase, u"Nope"), 0);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"Structure Nope not found"});
  EXPECT_EQ(StyleOfLastLine(), kLogStyleError);
  EXPECT_EQ(NewErrors(), 1);
  EXPECT_EQ(document->RunAddress(), kBase);
}

// In is laid first and takes the collapse kBase..kBase + 2. Out's collapse at the same start is
// then refused, and that refusal is not counted as an error.
TEST_F(StureLay, ANestedStructureGetsItsCollapseFirst) {
  OpenWith(u"typedef struct { WORD x; } In;\ntypedef struct { In in; WORD y; } Out;\n");
  EXPECT_EQ(MakeStruct(kBase, u"Out"), 1);
  // The outer collapse at the same start is refused with a plain line.
  EXPECT_EQ(NewLines(), std::vector<std::string>{"Collapse 1000 is already"});
  EXPECT_EQ(NewErrors(), 0);
  LockGuard markup(document->MarkupLock());
  EXPECT_EQ(document->Collapses().EndOf(kBase), kBase + 2);
  EXPECT_EQ(Online(kBase), "x");
  EXPECT_EQ(Online(kBase + 2), "y");
  EXPECT_EQ(document->RunAddress(), kBase + 4);
}

// magic fits the last two bytes, but count starts at 0x1040, outside the segment, so the collapse
// ends at kBase + 0x40.
TEST_F(StureLay, FieldsOutsideTheSegmentsEndTheStructureWithTheMakersLines) {
  OpenWith(u"typedef struct { WORD magic; WORD count; } HDR;\n");
  // The second field starts at the segment's end.
  EXPECT_EQ(MakeStruct(kBase + 0x3E, u"HDR"), 1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"Address 1040 not found"});
  {
    LockGuard markup(document->MarkupLock());
    EXPECT_EQ(document->Collapses().EndOf(kBase + 0x3E), kBase + 0x40);
  }
  // Entirely outside: nothing is laid, and the empty collapse is refused.
  firstNewLine = document->GetLog().LineCount();
  // This call still returns 1, and the run address moves to the requested start even though
  // nothing is laid.
  EXPECT_EQ(MakeStruct(0x5000, u"HDR"), 1);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"Address 5000 not found", "Collapse 5000 size is illegal"}));
  EXPECT_EQ(NewErrors(), 0);
  EXPECT_EQ(document->RunAddress(), 0x5000);
}

TEST_F(StureLay, TwoDocumentsLayTheSameStructureAtOnce) {
  // One parser parsing two files: each laying sees only its own chain of
  // calls, so neither reports a recursion that is not there.
  OpenWith(u"typedef struct { WORD a; } In;\ntypedef struct { In i; WORD b; } Pair;\n");
  // The second document opens the same file with the same parser object and its structure set, at
  // the same base.
  HeadlessWindow otherWindow;
  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(data));
  request.record->SetBaseAddress(kBase);
  request.record->SetProcessor(kProcessorX86);
  request.mainParser = parser;
  std::unique_ptr<FileDocument> other =
      FileDocument::OpenDocument(&otherWindow, options, request, OpenDocuments(), services);
  // Opening parses in the background, so the window's work has to finish before the document can
  // be used.
  ASSERT_TRUE(otherWindow.RunUntilIdle(std::chrono::seconds(20)));
  ASSERT_TRUE(other->IsReady());

  // This counter is atomic because both threads increment it.
  std::atomic<int> failures{0};
  auto lay = [&failures](std::uint32_t id) {
    for (int round = 0; round < 200; ++round) {
      // This gives 16 starts 4 bytes apart, and Pair is 4 bytes (In's word plus b). The last
      // laying, at kBase + 0x3C, ends exactly at the segment's end.
      for (Address a = kBase; a < kBase + 0x40; a += 4) {
        if (KvnFileMakeStruct(id, a, u"Pair") != 1) ++failures;
      }
    }
  };
  std::thread first(lay, document->Id());
  std::thread second(lay, other->Id());
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  // Repeated layings produce refused-collapse lines, but those are plain lines, so any change in
  // the error counts can only come from a false recursion or a failure.
  EXPECT_EQ(document->GetLog().ErrorCount(), errorsBefore);
  EXPECT_EQ(other->GetLog().ErrorCount(), 0);
  for (const std::string& line : Texts(other->GetLog())) EXPECT_EQ(line.find("Recursive"), std::string::npos);
  // The second document is closed here, before the fixture's teardown runs.
  other.reset();
}

}  // namespace
}  // namespace kv::testing_parsers
