// Finds over a real document: hex finds (chunk borders, both directions,
// invalid patterns, cancel), line finds (listing texts, line kinds, comments,
// on-line comments), the segment visit order, two slots side by side, the
// report lines, and the markup-change drop of line-find results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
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

namespace kv {
namespace {

class IdleParser final : public DocumentParser {
 public:
  StringW Title() const override { return u"Idle"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  bool ParseFile(ParseRecord&) override { return true; }
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    std::fill(buffer, buffer + count, std::uint8_t{0});
    return count;
  }
};

class IdleRunner final : public ParseRunner {
 public:
  bool RunParser(DocumentParser&, std::int32_t) override { return true; }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return {}; }
};

// A document over bytes with the real decoder, region table and find state;
// its window hands find messages to the find state as a file window does.
class FindDocument {
 public:
  explicit FindDocument(const std::vector<std::uint8_t>& bytes, std::int32_t codeSize = 32) {
    std::string pattern = ::testing::TempDir() + "korvane-find-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      path_ = pattern;
      if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path_.clear();
      close(fd);
    }
    window_.Queue().AddDescendant([this](const Message& message) {
      if (message.id != kMsgFind) return;
      findMessages.push_back(message);
      if (FindState* state = FindState::Of(*document_)) state->OnFindMessage(message);
    });
    DocumentServices services;
    services.makeParseRunner = [](FileDocument&) { return std::make_unique<IdleRunner>(); };
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) { return std::make_unique<DecodeEngineIa32>(&d, bits); };
    services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
    services.makeFindResults = [](FileDocument& d) { return FindState::Make(d); };
    document_ = FileDocument::Create(&window_, services);
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path_));
    request.record->SetCodeSize(static_cast<std::uint16_t>(codeSize));
    request.record->SetProcessor(kProcessorX86);
    request.mainParser = &parser_;
    started_ = document_->Start(request);
    logStart_ = document_->GetLog().LineCount();
  }
  ~FindDocument() {
    document_.reset();
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Started() const { return started_; }
  FileDocument& Doc() { return *document_; }
  FindState& State() { return *FindState::Of(*document_); }
  FindResult& Result(int slot) { return State().Result(slot); }
  HeadlessWindow& Window() { return window_; }

  bool Code(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(32, start, offset, size, size);
  }
  bool Data(Address start, std::int64_t offset, std::int64_t size) {
    return document_->AddSegment(0, start, offset, size, size);
  }

  // Log lines since the segments were made.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    const std::vector<LogLine> all = document_->GetLog().Lines();
    for (std::size_t i = static_cast<std::size_t>(logStart_); i < all.size(); ++i) lines.push_back(all[i].text.ToUtf8());
    return lines;
  }
  void ForgetLog() { logStart_ = document_->GetLog().LineCount(); }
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

 private:
  std::string path_;
  IdleParser parser_;
  HeadlessWindow window_;
  std::unique_ptr<FileDocument> document_;
  bool started_ = false;
  std::int32_t logStart_ = 0;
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

}  // namespace
}  // namespace kv
