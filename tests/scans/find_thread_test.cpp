// Finds over a real document: hex finds (chunk borders, both directions,
// invalid patterns, cancel), line finds (listing texts, line kinds, comments,
// on-line comments), the segment visit order, two slots side by side, the
// report lines, and the markup-change drop of line-find results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/messages.h"
#include "listing/diza.h"
#include "scans/find_flags.h"
#include "scans/find_hex_thread.h"
#include "scans/find_line_thread.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "document/parse_record.h"
#include "scans/result_copy.h"
#include "foundation/abort_flag.h"
#include "../support/idle_document.h"

namespace kv {
namespace {

// A document over bytes with the real decoder, region table and find state;
// its window hands find messages to the find state as a file window does.
class FindDocument : public test_support::IdleDocument {
 public:
  // flags go to the parse record; withScans adds the reference scan and the
  // string scan of the scans layer. Log() holds the lines written after the
  // start.
  explicit FindDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32, std::uint32_t flags = 0,
                        bool withScans = false)
      : IdleDocument(::testing::TempDir() + "korvane-find-XXXXXX", bytes) {
    window_.Queue().AddDescendant([this](const Message& message) {
      if (message.id != kMsgFind) return;
      findMessages.push_back(message);
      if (FindState* state = FindState::Of(*document_)) state->OnFindMessage(message);
    });
    DocumentServices services = test_support::IdleServices();
    services.makeFindResults = [](FileDocument& d) { return FindState::Make(d); };
    if (withScans) {
      services.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
      services.makeStringScan = [](FileDocument& d) { return ScanStringzThread::Make(d); };
    }
    Open(services, codeSize, flags);
  }
  // The document goes first: its threads may still post find messages.
  ~FindDocument() { document_.reset(); }

  FindState& State() { return *FindState::Of(*document_); }
  FindResult& Result(int slot) { return State().Result(slot); }

  // Code segments are 32-bit whatever the record's code size.
  bool Code(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(32, start, offset, size, size);
  }

  // Log(), with the duration text of "finished in %s." lines replaced by T.
  std::vector<std::string> TimelessLog() const {
    std::vector<std::string> lines = Log();
    for (std::string& line : lines) {
      const std::size_t at = line.find("finished in ");
      if (at != std::string::npos && line.back() == '.') line = line.substr(0, at) + "finished in T.";
    }
    return lines;
  }

  std::vector<Message> findMessages;
};

struct Found {
  Address address;
  std::uint32_t group;
  std::string text;
  int start;
  int length;
  friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << std::hex << f.address << std::dec << "/" << f.group << " '" << f.text << "' " << f.start << "," << f.length;
}

std::vector<Found> Results(FindResult& list) {
  std::vector<Found> found;
  for (int i = 0; i < list.Count(); ++i) {
    ResultLine line;
    list.CopyLine(i, &line);
    found.push_back({line.position.address, line.position.line >> 28, StringW(line.text).ToUtf8(), line.matchStart,
                     line.matchLength});
  }
  return found;
}

std::vector<Address> Addresses(FindResult& list) {
  std::vector<Address> out;
  for (const Found& f : Results(list)) out.push_back(f.address);
  return out;
}

constexpr std::uint32_t kAllSegments = kFindCodeSegments | kFindDataSegments;
constexpr std::uint32_t kAllLines = kFindCodeLines | kFindDataLines | kFindComments;
constexpr std::uint32_t kHex1 = kFindModeHex | (1u << kFindSlotShift) | kAllSegments;
constexpr std::uint32_t kLine1 = kFindModeLine | (1u << kFindSlotShift) | kAllSegments | kAllLines;

// Runs a find of T on the calling thread (the interface thread of the test).
template <class T>
void RunFind(FindDocument& doc, const std::u16string& pattern, std::uint32_t flags, Address start, Address end) {
  T find(doc.Doc(), doc.State().Result(FindSlotNumber(flags) - 1), StringW(pattern), start, end, flags);
  find.Run();
}

// --- hex find -----------------------------------------------------------------

TEST(HexFind, OverlappingMatchesAndTheirText) {
  FindDocument doc({0x90, 0x90, 0x90, 0xE8, 1, 2, 3, 4, 0xE8, 5});
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Data(0x1000, 0, 10));
  RunFind<FindHexThread>(doc, u"90 90", kHex1, 0x1000, 0x100A);
  EXPECT_EQ(Results(doc.Result(0)), (std::vector<Found>{{0x1000, 0, "90 90 ", -1, 2}, {0x1001, 0, "90 90 ", -1, 2}}));
  RunFind<FindHexThread>(doc, u"e8 ?? ?? ?? ??", kHex1, 0x1000, 0x100A);
  EXPECT_EQ(Results(doc.Result(0)), (std::vector<Found>{{0x1003, 0, "E8 01 02 03 04 ", -1, 5}}));
  // Each find of an idle slot replaced the results of the last one.
  EXPECT_EQ(doc.TimelessLog(), (std::vector<std::string>{"Find1 for '90 90' is finished in T.",
                                                          "Find1 for 'e8 \?\? \?\? \?\? \?\?' is finished in T."}));
}

TEST(HexFind, LongMatchesShowTheirFirst85Bytes) {
  std::vector<std::uint8_t> bytes(200, 0x41);
  FindDocument doc(bytes);
  ASSERT_TRUE(doc.Data(0x1000, 0, 200));
  std::u16string pattern;
  for (int i = 0; i < 100; ++i) pattern += u"41";
  RunFind<FindHexThread>(doc, pattern, kHex1, 0x1000, 0x10C8);
  const std::vector<Found> found = Results(doc.Result(0));
  ASSERT_EQ(found.size(), 101u);
  EXPECT_EQ(found[0].length, 100);
  EXPECT_EQ(found[0].text.size(), 85u * 3);
}

TEST(HexFind, InvalidPatternsEndAtOnceWithoutResults) {
  FindDocument doc({0x90, 0x90, 0x09, 0x00});
  ASSERT_TRUE(doc.Data(0x1000, 0, 4));
  for (const std::u16string pattern : {u"9", u"9 0", u"90  90", u"?? ??", u"", u"?9"}) {
    RunFind<FindHexThread>(doc, pattern, kHex1, 0x1000, 0x1004);
    EXPECT_EQ(doc.Result(0).Count(), 0);
    EXPECT_EQ(doc.Result(0).Running(), 0);
  }
  EXPECT_EQ(doc.Log().size(), 6u);
  EXPECT_EQ(doc.TimelessLog()[1], "Find1 for '9 0' is finished in T.");
}

// A 5 MB segment with matches planted near the 2 MB chunk borders; the
// range start and end move by a few bytes, so every match near a border is
// cut by it in some run. Each match is found exactly once in both
// directions, as a plain scan finds them.
TEST(HexFind, MatchesAcrossChunkBordersAreFoundOnce) {
  const std::int64_t size = 5 * 0x100000 + 7;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::mt19937 random(3);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 251);  // no FF in the noise
  const std::uint8_t pattern[4] = {0xFF, 0x00, 0x11, 0xFF};
  const std::int64_t chunk = 0x200000;
  for (std::int64_t at : {std::int64_t{1}, chunk - 3, 2 * chunk - 4, size - chunk - 1, size - 2 * chunk + 2, size - 5}) {
    std::copy(pattern, pattern + 4, bytes.begin() + at);
  }
  FindDocument doc(bytes);
  ASSERT_TRUE(doc.Data(0x400000, 0, size));
  for (std::int64_t cut = 0; cut < 7; ++cut) {
    const Address start = 0x400000 + cut;
    const Address end = 0x400000 + size - cut;
    std::vector<Address> expect;
    for (Address p = start; p + 4 <= end; ++p) {
      const std::uint8_t* b = &bytes[static_cast<std::size_t>(p - 0x400000)];
      if (b[0] == 0xFF && b[2] == 0x11 && b[3] == 0xFF) expect.push_back(p);
    }
    ASSERT_GE(expect.size(), 4u);
    RunFind<FindHexThread>(doc, u"FF ?? 11 FF", kHex1, start, end);
    EXPECT_EQ(Addresses(doc.Result(0)), expect) << "cut " << cut;
    RunFind<FindHexThread>(doc, u"FF ?? 11 FF", kHex1 | kFindUp, start, end);
    EXPECT_EQ(Addresses(doc.Result(0)), expect) << "cut " << cut << " up";
  }
}

// Records the chunks a hex find reads, in order.
class RecordingHexFind : public FindHexThread {
 public:
  using FindHexThread::FindHexThread;
  ~RecordingHexFind() override { Join(); }
  std::vector<Address> chunks;
  int cancelAfterChunks = -1;

 protected:
  bool MatchChunkUp(Address address, const std::uint8_t* buffer, std::int32_t length) override {
    Record(address);
    return FindHexThread::MatchChunkUp(address, buffer, length);
  }
  bool MatchChunkDown(Address address, const std::uint8_t* buffer, std::int32_t length) override {
    Record(address);
    return FindHexThread::MatchChunkDown(address, buffer, length);
  }

 private:
  void Record(Address address) {
    chunks.push_back(address);
    if (static_cast<int>(chunks.size()) == cancelAfterChunks) Result().Cancel();
  }
};

TEST(HexFind, UpVisitsSegmentsFromTheLastAndListsByAddress) {
  std::vector<std::uint8_t> bytes(0x300, 0);
  for (int at : {0x10, 0x80, 0x110, 0x1F0, 0x220, 0x2A0}) bytes[static_cast<std::size_t>(at)] = 0xCC;
  FindDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x100));
  ASSERT_TRUE(doc.Data(0x2000, 0x100, 0x100));
  ASSERT_TRUE(doc.Code(0x3000, 0x200, 0x100));
  {
    RecordingHexFind find(doc.Doc(), doc.Result(0), StringW(u"CC"), 0x1000, 0x3100, kHex1 | kFindUp);
    find.Run();
    EXPECT_EQ(find.chunks, (std::vector<Address>{0x3000, 0x2000, 0x1000}));
  }
  EXPECT_EQ(Addresses(doc.Result(0)), (std::vector<Address>{0x1010, 0x1080, 0x2010, 0x20F0, 0x3020, 0x30A0}));
  {
    RecordingHexFind find(doc.Doc(), doc.Result(0), StringW(u"CC"), 0x1050, 0x3050, kHex1);
    find.Run();
    EXPECT_EQ(find.chunks, (std::vector<Address>{0x1050, 0x2000, 0x3000}));
  }
  EXPECT_EQ(Addresses(doc.Result(0)), (std::vector<Address>{0x1080, 0x2010, 0x20F0, 0x3020}));
  {
    // Code segments only; the range end in a gap has no segment: nothing runs.
    RecordingHexFind codeOnly(doc.Doc(), doc.Result(0), StringW(u"CC"), 0x1000, 0x3100,
                              (kHex1 & ~kFindDataSegments) | kFindUp);
    codeOnly.Run();
    EXPECT_EQ(codeOnly.chunks, (std::vector<Address>{0x3000, 0x1000}));
    RecordingHexFind gap(doc.Doc(), doc.Result(0), StringW(u"CC"), 0x1000, 0x2200, kHex1);
    gap.Run();
    EXPECT_TRUE(gap.chunks.empty());
    EXPECT_EQ(doc.Result(0).Count(), 0);
  }
}

TEST(HexFind, CancelStopsAtTheNextMatchOrChunk) {
  std::vector<std::uint8_t> bytes(0x500000, 0);
  for (int at : {0x10, 0x20, 0x30}) bytes[static_cast<std::size_t>(at)] = 0xCC;
  FindDocument doc(bytes);
  ASSERT_TRUE(doc.Data(0x1000000, 0, 0x500000));
  {
    // Cancelled while the first chunk is searched: it stops after the first match.
    RecordingHexFind find(doc.Doc(), doc.Result(0), StringW(u"CC"), 0x1000000, 0x1500000, kHex1);
    find.cancelAfterChunks = 1;
    find.Run();
  }
  EXPECT_EQ(Addresses(doc.Result(0)), (std::vector<Address>{0x1000010}));
  EXPECT_EQ(doc.Log().back(), "Find1 for 'CC' is canceled at 01000010.");
  {
    // A pattern that is not there: the cancel is seen between chunks.
    RecordingHexFind find(doc.Doc(), doc.Result(0), StringW(u"CC DD"), 0x1000000, 0x1500000, kHex1);
    find.cancelAfterChunks = 1;
    find.Run();
    EXPECT_EQ(find.chunks.size(), 1u);
  }
  EXPECT_EQ(doc.Log().back(), "Find1 for 'CC DD' is canceled at 011FFFFF.");
  {
    RecordingHexFind find(doc.Doc(), doc.Result(0), StringW(u"CC DD"), 0x1000000, 0x1500000, kHex1 | kFindUp);
    find.cancelAfterChunks = 1;
    find.Run();
    EXPECT_EQ(find.chunks, std::vector<Address>{0x1300000});
  }
  EXPECT_EQ(doc.Log().back(), "Find1 for 'CC DD' is canceled at 01300000.");
  // The next find of the slot starts uncancelled.
  RunFind<FindHexThread>(doc, u"CC", kHex1, 0x1000000, 0x1500000);
  EXPECT_EQ(doc.Result(0).Count(), 3);
  EXPECT_EQ(doc.TimelessLog().back(), "Find1 for 'CC' is finished in T.");
}


// --- line find ------------------------------------------------------------------

// Code at 1000 (push ebp; mov ebp,esp; mov eax,1; call 100D; retn) with a
// line comment, a name and a two-line on-line comment; data at 2000.
class LineFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::uint8_t> code = {0x55, 0x8B, 0xEC, 0xB8, 0x01, 0x00, 0x00, 0x00,
                                            0xE8, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x90, 0x90};
    std::vector<std::uint8_t> bytes = code;
    const std::string data = "MOVIES and calls, 0123456789abcd";
    bytes.insert(bytes.end(), data.begin(), data.end());
    doc_ = std::make_unique<FindDocument>(bytes);
    ASSERT_TRUE(doc_->Started());
    ASSERT_TRUE(doc_->Code(0x1000, 0, 16));
    ASSERT_TRUE(doc_->Data(0x2000, 16, 32));
    FileDocument& d = doc_->Doc();
    d.LineComments().SetComment(0x1003, u"MOVE it");
    ASSERT_TRUE(d.Names().AddName(0x1008, u"Helper"));
    d.OnlineComments().SetComment(0x100D, u"mov back\nsecond mov line");
  }

  std::vector<Found> Find(const std::u16string& pattern, std::uint32_t flags = kLine1, Address start = 0x1000,
                          Address end = 0x2020) {
    RunFind<FindLineThread>(*doc_, pattern, flags, start, end);
    return Results(doc_->Result(FindSlotNumber(flags) - 1));
  }

  std::unique_ptr<FindDocument> doc_;
};

TEST_F(LineFindTest, MovWithAndWithoutMatchCase) {
  EXPECT_EQ(Find(u"mov"), (std::vector<Found>{
                              {0x1001, 12, "mov          ebp,esp", 0, 3},
                              {0x1003, 1, "MOVE it", 0, 3},
                              {0x1003, 12, "mov          eax,00000001", 0, 3},
                              {0x100D, 12, "mov back", 0, 3},  // the on-line comment beside retn
                              {0x100D, 15, "second mov line", 7, 3},
                              {0x2000, 11, "MOVIES and calls", 0, 3},
                          }));
  EXPECT_EQ(Find(u"mov", kLine1 | kFindMatchCase).size(), 4u);
  EXPECT_EQ(Find(u"MOV", kLine1 | kFindMatchCase),
            (std::vector<Found>{{0x1003, 1, "MOVE it", 0, 3}, {0x2000, 11, "MOVIES and calls", 0, 3}}));
}

TEST_F(LineFindTest, OneSpaceMatchesTheColumnPadding) {
  EXPECT_EQ(Find(u"mov eax"), (std::vector<Found>{{0x1003, 12, "mov          eax,00000001", 0, 16}}));
  EXPECT_EQ(Find(u"mov ?bp,"), (std::vector<Found>{{0x1001, 12, "mov          ebp,esp", 0, 17}}));
}

TEST_F(LineFindTest, AnchorsNegationAndSets) {
  EXPECT_EQ(Find(u"^push"), (std::vector<Found>{{0x1000, 12, "push         ebp", 0, 4}}));
  EXPECT_EQ(Find(u"^p"), (std::vector<Found>{{0x1000, 12, "push         ebp", 0, 1}}));
  EXPECT_EQ(Find(u"ret^"), std::vector<Found>{});
  EXPECT_EQ(Find(u"retn^"), (std::vector<Found>{{0x100D, 12, "retn", 0, 4}}));
  EXPECT_EQ(Find(u"line^"), (std::vector<Found>{{0x100D, 15, "second mov line", 11, 4}}));
  // Every searched text without "call": all lines but the call and the first dump line.
  std::vector<Found> notCall = Find(u"!call");
  EXPECT_EQ(notCall.size(), 10u);
  for (const Found& f : notCall) {
    EXPECT_EQ(f.text.find("call"), std::string::npos) << f;
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.length, 0);
  }
  // A character other than A to Z: case folded, so only spaces, digits and punctuation count.
  EXPECT_EQ(Find(u"^{!A-Z}*^", kLine1, 0x1003, 0x1004), (std::vector<Found>{}));
  EXPECT_EQ(Find(u"{!A-Z}", kLine1, 0x1008, 0x1009), (std::vector<Found>{{0x1008, 12, "call         0000100D", 4, 1}}));
  EXPECT_EQ(Find(u"{!A-Z}", kLine1 | kFindMatchCase, 0x1008, 0x1009),
            (std::vector<Found>{{0x1008, 2, "Helper", 1, 1}, {0x1008, 12, "call         0000100D", 0, 1}}));
}

TEST_F(LineFindTest, LineKindChoices) {
  const std::uint32_t base = kLine1 & ~kAllLines;
  EXPECT_EQ(Find(u"mov", base | kFindCodeLines).size(), 2u);
  EXPECT_EQ(Find(u"mov", base | kFindDataLines), (std::vector<Found>{{0x2000, 11, "MOVIES and calls", 0, 3}}));
  EXPECT_EQ(Find(u"mov", base | kFindComments),
            (std::vector<Found>{{0x1003, 1, "MOVE it", 0, 3},
                                {0x100D, 12, "mov back", 0, 3},
                                {0x100D, 15, "second mov line", 7, 3}}));
  EXPECT_EQ(Find(u"help", base | kFindComments), (std::vector<Found>{{0x1008, 2, "Helper", 0, 4}}));
  // Section choices: data segments only.
  EXPECT_EQ(Find(u"mov", kLine1 & ~kFindCodeSegments), (std::vector<Found>{{0x2000, 11, "MOVIES and calls", 0, 3}}));
}

TEST_F(LineFindTest, BodyMatchKeepsItsTextOverTheOnlineComment) {
  doc_->Doc().OnlineComments().SetComment(0x1001, u"mov again");
  const std::vector<Found> found = Find(u"mov", kLine1, 0x1001, 0x1002);
  EXPECT_EQ(found, (std::vector<Found>{{0x1001, 12, "mov          ebp,esp", 0, 3}}));
}

TEST_F(LineFindTest, UpFindsTheSameLinesInFileOrder) {
  const std::vector<Found> down = Find(u"m");
  const std::vector<Found> up = Find(u"m", kLine1 | kFindUp);
  EXPECT_EQ(up, down);
  // A range cut inside segments: down includes the line that holds the start.
  EXPECT_EQ(Find(u"*", kLine1, 0x1002, 0x100D).front().address, 0x1001);
  EXPECT_EQ(Find(u"*", kLine1 | kFindUp, 0x1002, 0x100D).front().address, 0x1003);
  EXPECT_EQ(Find(u"*", kLine1 | kFindUp, 0x1002, 0x100D).back().address, 0x1008);
  EXPECT_EQ(Find(u"*", kLine1, 0x1002, 0x100D).back().address, 0x1008);
}

TEST_F(LineFindTest, LinesInClosedCollapsesAreSearched) {
  ASSERT_TRUE(doc_->Doc().AddCollapse(0x1001, 0xC, true));
  EXPECT_EQ(Find(u"mov eax").size(), 1u);
  EXPECT_EQ(Find(u"mov eax", kLine1 | kFindUp).size(), 1u);
}

TEST_F(LineFindTest, InvalidPatternsEndAtOnce) {
  for (const std::u16string& pattern : std::vector<std::u16string>{u"", u"(mov", u"{ab", std::u16string(252, u'a')}) {
    EXPECT_EQ(Find(pattern).size(), 0u);
    EXPECT_EQ(doc_->Result(0).Running(), 0);
  }
  EXPECT_EQ(doc_->TimelessLog().back(), "Find1 for '" + std::string(252, 'a') + "' is finished in T.");
}

TEST_F(LineFindTest, MarkupChangeDropsLineResultsOnly) {
  Find(u"mov");  // slot 1: a line find
  RunFind<FindHexThread>(*doc_, u"8B EC", WithFindSlot(kHex1, 2), 0x1000, 0x2020);  // slot 2
  ASSERT_EQ(doc_->Result(0).Count(), 6);
  ASSERT_EQ(doc_->Result(1).Count(), 1);
  doc_->Doc().ClearRange(0x1000, 0x1004);
  EXPECT_EQ(Addresses(doc_->Result(0)), (std::vector<Address>{0x100D, 0x100D, 0x2000}));
  EXPECT_EQ(Addresses(doc_->Result(1)), (std::vector<Address>{0x1001}));
}

TEST_F(LineFindTest, CancelAfterALine) {
  // Cancelled before it runs: the first line is matched, then the find stops.
  class CancelledFind : public FindLineThread {
   public:
    using FindLineThread::FindLineThread;
    ~CancelledFind() override { Join(); }

   protected:
    bool Prepare() override {
      Result().Cancel();
      return FindLineThread::Prepare();
    }
  };
  {
    CancelledFind find(doc_->Doc(), doc_->Result(0), StringW(u"*"), 0x1000, 0x2020, kLine1 | kFindUp);
    find.Run();
  }
  EXPECT_EQ(Addresses(doc_->Result(0)), (std::vector<Address>{0x2010}));
  EXPECT_EQ(doc_->Log().back(), "Find1 for '*' is canceled at 2010.");
}


// --- report line, abort question, copy ------------------------------------------

class CountingQuestion : public BAbortQuestion {
 public:
  bool Ask(const char16_t*, const char16_t*) override {
    ++asked;
    return answer;
  }
  void Close() override { ++closed; }
  bool answer = true;
  int asked = 0;
  int closed = 0;
};

TEST_F(LineFindTest, ReportClosesTheQuestionWhenNoFindRuns) {
  CountingQuestion question;
  ProcessAbortFlag().SetQuestion(&question);
  FindResult& one = doc_->Result(0);
  FindResult& two = doc_->Result(1);
  one.BeginFind(u"a", 0x1000, 0x2000, kLine1);
  two.BeginFind(u"b", 0x1000, 0x2000, WithFindSlot(kHex1, 2));
  one.BeginFind(u"c", 0x1000, 0x2000, kLine1);  // a second find of slot 1 joins the first
  EXPECT_EQ(one.Running(), 2);
  EXPECT_EQ(one.Pattern(), u"a");
  one.EndFind();
  EXPECT_EQ(doc_->findMessages.size(), 2u);  // two begins, no end yet
  one.EndFind();
  EXPECT_EQ(question.closed, 0);  // Find2 still runs
  one.EndFind();                  // an unmatched end changes nothing
  EXPECT_EQ(one.Running(), 0);
  // Escape: both slots are cancelled after a Yes.
  EXPECT_TRUE(doc_->State().RequestCancel());
  EXPECT_EQ(question.asked, 1);
  EXPECT_TRUE(one.Canceled() && two.Canceled());
  EXPECT_FALSE(ProcessAbortFlag().IsSet());
  two.SetCancelAddress(0x1234);
  const int closedBefore = question.closed;  // asking closes an open question first
  two.EndFind();
  EXPECT_EQ(question.closed, closedBefore + 1);
  EXPECT_EQ(doc_->TimelessLog(),
            (std::vector<std::string>{"Find1 for 'a' is finished in T.", "Find2 for 'b' is canceled at 1234."}));
  question.answer = false;
  EXPECT_FALSE(doc_->State().RequestCancel());
  ProcessAbortFlag().SetQuestion(nullptr);
  // Only this document's find messages are handled.
  FindResult other(doc_->Doc(), 0);
  EXPECT_FALSE(doc_->State().OnFindMessage(Message{kMsgFind, 0, PointerParam(&other)}));
  EXPECT_FALSE(doc_->State().OnFindMessage(Message{kMsgCursorAddress, 0, PointerParam(&one)}));
}

class FakeClipboard : public ResultCopyTarget {
 public:
  char16_t* AllocateBuffer(std::size_t units) override {
    asked = units;
    return noMemory ? nullptr : ResultCopyTarget::AllocateBuffer(units);
  }
  bool PutText(std::u16string_view text) override {
    this->text = text;
    return !refuse;
  }
  bool noMemory = false;
  bool refuse = false;
  std::size_t asked = 0;
  std::u16string text;
};

TEST_F(LineFindTest, CopyToClipboardAndItsFailureLines) {
  Find(u"mov eax");
  Find(u"ret");
  FakeClipboard clipboard;
  doc_->ForgetLog();
  EXPECT_TRUE(CopyResults(doc_->Doc(), doc_->Result(0), clipboard));
  EXPECT_EQ(clipboard.text, u"100D retn\n");
  EXPECT_EQ(clipboard.asked * 2, ResultCopyBytes(doc_->Result(0), 4));
  // A big list: the Kb of both failure lines.
  for (int i = 0; i < 3000; ++i) doc_->Result(0).AddResult({0x1000 + i, 12u << 28}, u"some listing text", -1, -1);
  const int kb = static_cast<int>(ResultCopyBytes(doc_->Result(0), 4) / 1024);
  ASSERT_GT(kb, 100);
  clipboard.noMemory = true;
  EXPECT_FALSE(CopyResults(doc_->Doc(), doc_->Result(0), clipboard));
  clipboard.noMemory = false;
  clipboard.refuse = true;
  EXPECT_FALSE(CopyResults(doc_->Doc(), doc_->Result(0), clipboard));
  EXPECT_EQ(doc_->Log(), (std::vector<std::string>{"No free memory (" + std::to_string(kb) + "Kb)",
                                                   "ClipboardCopy failed for " + std::to_string(kb) + "Kb"}));
  EXPECT_EQ(doc_->Window().StatusText().ToUtf8(), doc_->Log().back());
  EXPECT_EQ(doc_->Result(0).Count(), 3000);
  BResultDiza empty;
  clipboard.refuse = false;
  clipboard.text = u"kept";
  EXPECT_FALSE(CopyResults(doc_->Doc(), empty, clipboard));
  EXPECT_EQ(clipboard.text, u"kept");
}

// --- the Find command, two slots, threads -------------------------------------

TEST_F(LineFindTest, TwoSlotsSideBySide) {
  FindState& state = doc_->State();
  FindContext context;
  ASSERT_TRUE(state.StartFind(u"mov", kLine1, context));
  ASSERT_TRUE(state.StartFind(u"E8 ?? ?? ?? ??", WithFindSlot(kHex1, 2) | kFindUp, context));
  state.Wait();
  doc_->Window().Queue().Pump();
  EXPECT_EQ(doc_->Result(0).Count(), 6);
  EXPECT_EQ(Addresses(doc_->Result(1)), (std::vector<Address>{0x1008}));
  std::vector<std::string> log = doc_->TimelessLog();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"Find1 for 'mov' is finished in T.", "Find1 for 'mov' is starting ...",
                                           "Find2 for 'E8 \?\? \?\? \?\? \?\?' is finished in T.",
                                           "Find2 for 'E8 \?\? \?\? \?\? \?\?' is starting ..."}));
  // Each slot notified its start and its end with its own list.
  int begins[2] = {0, 0};
  int ends[2] = {0, 0};
  for (const Message& m : doc_->findMessages) {
    const int slot = ParamPointer<FindResult>(m.lParam) == &doc_->Result(0) ? 0 : 1;
    (m.wParam != 0 ? begins : ends)[slot] += 1;
  }
  EXPECT_EQ(begins[0], 1);
  EXPECT_EQ(begins[1], 1);
  EXPECT_EQ(ends[0], 1);
  EXPECT_EQ(ends[1], 1);
  // The history keeps both patterns with their flags, newest first.
  ASSERT_EQ(state.History().Count(), 2);
  EXPECT_EQ(state.History().At(0), u"E8 ?? ?? ?? ??");
  EXPECT_EQ(FindMode(state.History().FlagsAt(0)), kFindModeHex);
  EXPECT_EQ(state.History().FlagsAt(1), kLine1);
}

TEST_F(LineFindTest, RangeRules) {
  FileDocument& d = doc_->Doc();
  Address start = 0;
  Address end = 0;
  FindContext context;
  ASSERT_TRUE(FindState::FindRange(d, kLine1, context, &start, &end));
  EXPECT_EQ(start, 0x1000);
  EXPECT_EQ(end, 0x2020);
  context.cursorAddress = 0x1005;      // hex mode: the cursor
  context.cursorLineAddress = 0x1003;  // line mode: the cursor's line
  ASSERT_TRUE(FindState::FindRange(d, kLine1 | kFindAtCurrent, context, &start, &end));
  EXPECT_EQ(start, 0x1003);
  EXPECT_EQ(end, 0x2020);
  ASSERT_TRUE(FindState::FindRange(d, kLine1 | kFindAtCurrent | kFindUp, context, &start, &end));
  EXPECT_EQ(start, 0x1000);
  EXPECT_EQ(end, 0x1003);
  ASSERT_TRUE(FindState::FindRange(d, kHex1 | kFindAtCurrent | kFindUp, context, &start, &end));
  EXPECT_EQ(end, 0x1005);
  // The selection runs to the end of its last line (mov eax,1 ends at 1008);
  // start at current does not apply to it.
  context.hasByteSelection = true;
  context.selectionLow = 0x1004;
  context.selectionHigh = 0x1001;
  ASSERT_TRUE(FindState::FindRange(d, kLine1 | kFindSelection | kFindAtCurrent, context, &start, &end));
  EXPECT_EQ(start, 0x1001);
  EXPECT_EQ(end, 0x1008);
}

TEST_F(LineFindTest, CommandDefaults) {
  FindState& state = doc_->State();
  StringW pattern;
  std::uint32_t flags = 0;
  FindContext context;
  context.highlight = u"eax";
  state.CommandDefaults(context, &pattern, &flags);
  EXPECT_EQ(pattern, u"eax");
  EXPECT_EQ(FindMode(flags), kFindModeLine);
  EXPECT_EQ(flags & (kFindOem | kFindSelection), 0u);
  doc_->Doc().GetOptions().File.StringCodepage.SetIndex(1);  // OEM
  context = FindContext{};
  context.hasByteSelection = true;
  ASSERT_TRUE(state.StartFind(u"90 90", kHex1 | kFindSelection, FindContext{}));
  state.Wait();
  state.CommandDefaults(context, &pattern, &flags);
  EXPECT_EQ(pattern, u"90 90");
  EXPECT_EQ(FindMode(flags), kFindModeHex);
  EXPECT_NE(flags & kFindOem, 0u);
  EXPECT_NE(flags & kFindSelection, 0u);
}

// Polls condition for up to ten seconds.
template <class F>
bool WaitFor(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A large dump segment keeps a line find busy; cancelling the slot from the
// interface thread stops it with the canceled line and keeps its results.
TEST(FindThreads, CancelARunningLineFind) {
  std::vector<std::uint8_t> bytes(8 << 20, 'x');
  FindDocument doc(bytes);
  ASSERT_TRUE(doc.Data(0x10000000, 0, static_cast<std::int64_t>(bytes.size())));
  FindState& state = doc.State();
  ASSERT_TRUE(state.StartFind(u"xx", kLine1, FindContext{}));
  ASSERT_TRUE(WaitFor([&] { return doc.Result(0).Count() >= 100; }));
  state.CancelSlot(0);
  state.Wait();
  doc.Window().Queue().Pump();
  const int count = doc.Result(0).Count();
  EXPECT_LT(count, (8 << 20) / 16);
  const std::string last = doc.Log().back();
  EXPECT_EQ(last.rfind("Find1 for 'xx' is canceled at 1", 0), 0u) << last;
  EXPECT_EQ(doc.Window().StatusText().ToUtf8(), last);
}

// Closing the document while a find runs: the find stops and is joined.
TEST(FindThreads, DocumentDestroyedWhileFinding) {
  std::vector<std::uint8_t> bytes(4 << 20, 'x');
  auto doc = std::make_unique<FindDocument>(bytes);
  ASSERT_TRUE(doc->Data(0x10000000, 0, static_cast<std::int64_t>(bytes.size())));
  ASSERT_TRUE(doc->State().StartFind(u"x", kLine1, FindContext{}));
  ASSERT_TRUE(doc->State().StartFind(u"78", WithFindSlot(kHex1, 2), FindContext{}));
  ASSERT_TRUE(WaitFor([&] { return doc->Result(0).Count() > 0; }));
  doc.reset();
}

// The suite the ThreadSanitizer run covers: the reference scan, the string
// scan and two finds run on their workers while this thread, as the
// interface would, makes code and dumps, writes comments and reads the
// result lists. The bytes never change, so the hex find's results must be
// exactly those of a plain scan.
TEST(FindThreads, TwoFindsBesideScansAndMakers) {
  constexpr std::int64_t kSize = 1 << 18;
  constexpr Address kBase = 0x400000;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize), 0x90);
  std::mt19937 random(5);
  for (std::int64_t b = 0; b < kSize; b += 16) {
    std::uint8_t* p = bytes.data() + b;
    p[0] = 0xE8;  // call rel32 into the file
    const auto rel = static_cast<std::int32_t>(random() % kSize) - static_cast<std::int32_t>(b + 5);
    for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(rel) >> (8 * i));
    p[5] = 0x8B;  // mov eax,ecx
    p[6] = 0xC1;
    for (int i = 7; i < 15; ++i) p[i] = static_cast<std::uint8_t>('a' + random() % 26);
    p[15] = 0;
  }
  FindDocument doc(bytes, 32, kFileFlagRefers | kFileFlagAscii, true);
  ASSERT_TRUE(doc.Code(kBase, 0, kSize));
  ReferScan& refs = *ReferScan::Of(doc.Doc());
  ASSERT_TRUE(refs.Start());
  ASSERT_TRUE(ScanStringzThread::Of(doc.Doc())->Start());
  FindState& state = doc.State();
  ASSERT_TRUE(state.StartFind(u"mov eax", kLine1, FindContext{}));
  ASSERT_TRUE(state.StartFind(u"8B C1 ??", WithFindSlot(kHex1, 2) | kFindUp, FindContext{}));
  std::uniform_int_distribution<Address> where(kBase, kBase + kSize - 64);
  int rounds = 0;
  while ((state.AnyRunning() || refs.Running() || rounds < 200) && rounds < 4000) {
    const Address at = where(random);
    switch (rounds % 3) {
      case 0: (void)MakerDump(doc.Doc()).Make(at, 8); break;
      case 1: (void)MakerCode(doc.Doc()).Make(at, 16); break;
      default: {
        LockGuard markup(doc.Doc().MarkupLock());  // the comment store is the markup's
        doc.Doc().LineComments().SetComment(at, u"mov eax here");
        break;
      }
    }
    for (int slot = 0; slot < 2; ++slot) {
      FindResult& list = doc.Result(slot);
      LockGuard guard(list.Lock());
      for (int i = 1; i < list.Count(); ++i) ASSERT_LE(list.At(i - 1).position.address, list.At(i).position.address);
    }
    ++rounds;
  }
  state.Wait();
  refs.Join();
  ScanStringzThread::Of(doc.Doc())->Join();
  doc.Window().Queue().Pump();
  std::vector<Address> expect;
  for (std::int64_t p = 0; p + 3 <= kSize; ++p) {
    if (bytes[static_cast<std::size_t>(p)] == 0x8B && bytes[static_cast<std::size_t>(p) + 1] == 0xC1) expect.push_back(kBase + p);
  }
  EXPECT_EQ(Addresses(doc.Result(1)), expect);
  EXPECT_GT(doc.Result(0).Count(), 0);
  EXPECT_EQ(doc.Result(0).Running() + doc.Result(1).Running(), 0);
  int ends = 0;
  for (const std::string& line : doc.TimelessLog()) ends += line.find("is finished in T.") != std::string::npos ? 1 : 0;
  EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace kv
