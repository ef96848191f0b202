// The document's hot lookups: FindSegment and ReadBytes at random addresses
// in a document of 1000 segments (with gaps between them), and the name
// store at the size of a large program: AddName of 1 million names in
// ascending address order (the reference scan's pattern), then AddressOfName
// and NameAt at random.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/document_list.h"
#include "document/file_document.h"
#include "document/global_name.h"

namespace {

using namespace kv;

constexpr int kSegments = 1000;
constexpr std::int64_t kSegmentBytes = 0x1000;
constexpr Address kBase = 0x400000;
// Segment i starts at kBase + i * kStride; for example, i = 2 gives 0x404000.
constexpr Address kStride = 0x2000;  // a gap of 0x1000 after every segment

// Adds the segments at once, on the calling thread.
class SegmentsParser final : public DocumentParser {
 public:
  StringW Title() const override { return u"bench"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  // The document is found by the record's id. When none is found, no segment is added and the
  // parse reports false.
  bool ParseFile(ParseRecord& record) override {
    FileDocument* document = FileDocument::FindDocument(record.DocumentId());
    for (int i = 0; i < kSegments && document != nullptr; ++i) {
      // Segment i takes file offset i * 0x1000 and 0x1000 file bytes, and spans 0x1100 bytes. For
      // i = 2 it covers 0x404000 to 0x405100, with its last 0x100 bytes past the file part.
      document->AddSegment(32, kBase + i * kStride, i * kSegmentBytes, kSegmentBytes, kSegmentBytes + 0x100);
    }
    return document != nullptr;
  }
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  // Reads outside the file part come back as zeros, and the full count is reported.
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    std::fill(buffer, buffer + count, 0);
    return count;
  }
};

// Runs the parser on the calling thread inside RunParser and keeps its result. Running is always
// false, so once Start returns the parse has already ended.
class InlineRunner final : public ParseRunner {
 public:
  explicit InlineRunner(FileDocument& document) : document_(document) {}
  bool RunParser(DocumentParser& parser, std::int32_t) override {
    outcome_.result = parser.ParseFile(*document_.Record());
    return true;
  }
  bool Running() const override { return false; }
  ParseOutcome Outcome() const override { return outcome_; }

 private:
  FileDocument& document_;
  ParseOutcome outcome_;
};

struct SegmentedDocument {
  // Writes 1000 * 0x1000 bytes of a repeating i * 7 pattern to a temporary file. Any failure to
  // write it, or to make exactly kSegments segments, aborts the process.
  SegmentedDocument() {
    char name[] = "/tmp/korvane-bench-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    std::vector<std::uint8_t> bytes(kSegments * kSegmentBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);

    DocumentServices services;
    services.makeParseRunner = [](FileDocument& d) { return std::make_unique<InlineRunner>(d); };
    document = FileDocument::Create(nullptr, services);
    OpenDocuments().Add(document.get());
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
    request.record->SetCodeSize(32);
    request.mainParser = &parser;
    // Start goes through InlineRunner, so the segment count can be checked right after it returns.
    if (!document->Start(request) || document->SegmentCount() != kSegments) std::abort();
  }
  ~SegmentedDocument() {
    // The document is released before its file is removed.
    document.reset();
    std::remove(path.c_str());
  }

  std::string path;
  SegmentsParser parser;
  std::unique_ptr<FileDocument> document;
};

SegmentedDocument& Shared() {
  static SegmentedDocument shared;
  return shared;
}

// Random addresses over the whole span: in segments, in virtual parts, in gaps.
std::vector<Address> RandomAddresses(std::size_t count) {
  std::mt19937_64 random(42);
  std::vector<Address> addresses(count);
  // The span is kSegments * kStride = 0x7D0000 bytes. Offset 0x2080 lands in segment 1's file
  // part, 0x3080 in its zero-filled tail, and 0x3800 in the gap after it.
  for (Address& a : addresses) a = kBase + static_cast<Address>(random() % (kSegments * kStride));
  return addresses;
}

void BM_FindSegment(benchmark::State& state) {
  FileDocument& document = *Shared().document;
  const std::vector<Address> addresses = RandomAddresses(1 << 16);
  std::size_t i = 0;
  for (auto _ : state) {
    // The & 0xFFFF cycles through the 65,536 prepared addresses.
    benchmark::DoNotOptimize(document.FindSegment(addresses[i++ & 0xFFFF]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSegment);

void BM_ReadBytes(benchmark::State& state) {
  FileDocument& document = *Shared().document;
  const std::vector<Address> addresses = RandomAddresses(1 << 16);
  const int count = static_cast<int>(state.range(0));
  std::uint8_t buffer[256];
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // Sums the counts ReadBytes returns rather than the requested count, so the byte rate reflects
    // what was actually read.
    bytes += document.ReadBytes(addresses[i++ & 0xFFFF], buffer, count);
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadBytes)->Arg(15)->Arg(256);

constexpr int kNames = 1'000'000;

// Builds "fn_" followed by the eight uppercase hex digits of kBase + i * 16, high nibble first; i
// = 1 gives fn_00400010. The zero at index 11 ends the string.
std::u16string FunctionName(int i) {
  char16_t text[16];
  const auto address = static_cast<unsigned>(kBase + i * 16);
  static const char16_t digits[] = u"0123456789ABCDEF";
  text[0] = u'f';
  text[1] = u'n';
  text[2] = u'_';
  for (int d = 0; d < 8; ++d) text[3 + d] = digits[(address >> (28 - 4 * d)) & 0xF];
  text[11] = 0;
  return text;
}

// The texts are built once, before any timing, so the add benchmark times only AddName.
const std::vector<std::u16string>& Texts() {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> t(kNames);
    for (int i = 0; i < kNames; ++i) t[i] = FunctionName(i);
    return t;
  }();
  return texts;
}

// Each iteration fills a new, empty store in ascending address order. If the final count differs
// from kNames, the benchmark is marked as failed.
void BM_AddNameAscending(benchmark::State& state) {
  const std::vector<std::u16string>& texts = Texts();
  for (auto _ : state) {
    GlobalName names;
    for (int i = 0; i < kNames; ++i) names.AddName(kBase + i * 16, texts[i].c_str(), kNameKindFunction);
    if (names.Count() != kNames) state.SkipWithError("names were refused");
    benchmark::DoNotOptimize(names.Count());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_AddNameAscending)->Unit(benchmark::kMillisecond);

// Filled once with the same names and addresses and shared read-only by both lookup benchmarks.
const GlobalName& SharedNames() {
  static const std::unique_ptr<GlobalName> names = [] {
    auto n = std::make_unique<GlobalName>();
    const std::vector<std::u16string>& texts = Texts();
    for (int i = 0; i < kNames; ++i) n->AddName(kBase + i * 16, texts[i].c_str(), kNameKindFunction);
    return n;
  }();
  return *names;
}

void BM_AddressOfName(benchmark::State& state) {
  const GlobalName& names = SharedNames();
  const std::vector<std::u16string>& texts = Texts();
  std::mt19937 random(3);
  // The 65,536 random picks are made before the loop, so the generator's cost is not timed.
  std::vector<int> picks(1 << 16);
  for (int& p : picks) p = static_cast<int>(random() % kNames);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.AddressOfName(texts[picks[i++ & 0xFFFF]].c_str()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddressOfName);

void BM_NameAt(benchmark::State& state) {
  const GlobalName& names = SharedNames();
  std::mt19937 random(5);
  std::vector<Address> picks(1 << 16);
  // Half of the addresses carry a name, half lie between names.
  for (Address& p : picks) p = kBase + static_cast<Address>(random() % kNames) * 16 + (random() % 2) * 8;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.NameTextAt(picks[i++ & 0xFFFF], 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameAt);

}  // namespace
