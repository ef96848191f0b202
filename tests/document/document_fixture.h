// Test doubles and a fixture for documents: temporary files, a parser whose
// behaviour each test scripts, a parse runner on a thread of its own, seams
// that record their calls, and a window whose panes record messages.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/document_list.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/messages.h"

namespace kv::testing_document {

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "korvane-document-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& Path() const { return path_; }
  // Writes a file of size bytes, byte i being i & 0xFF; returns its path.
  std::string File(const std::string& name, std::int64_t size) const {
    const std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t i = 0; i < size; ++i) out.put(static_cast<char>(i & 0xFF));
    return path;
  }

 private:
  std::string path_;
};

// A parser whose ParseFile runs the test's script against its document.
class ScriptedParser : public DocumentParser {
 public:
  explicit ScriptedParser(StringW title) : title_(std::move(title)) {}

  std::function<bool(FileDocument&)> parse = [](FileDocument&) { return true; };
  std::atomic<bool> busy{false};
  // The virtual part: fill with this byte and report all bytes (-1: none).
  int virtualFill = 0;
  std::vector<std::string> calls;  // interface thread only, except "parse"

  StringW Title() const override { return title_; }
  bool IsBusy() const override { return busy; }
  void OnFileOpen(ParseRecord& record) override { calls.push_back("open id=" + std::to_string(record.DocumentId())); }
  bool ParseFile(ParseRecord& record) override {
    FileDocument* document = FileDocument::FindDocument(record.DocumentId());
    return document != nullptr && parse(*document);
  }
  void OnFileClose(ParseRecord&) override { calls.push_back("close " + title_.ToUtf8()); }
  void ReleaseFileState(ParseRecord&) override { calls.push_back("release " + title_.ToUtf8()); }
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t* buffer, std::int32_t count) override {
    if (virtualFill < 0) return 0;
    for (std::int32_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(virtualFill);
    return count;
  }

 private:
  StringW title_;
};

// Runs a parser on a thread of its own and posts the parser-done message,
// like the parse runner of the parsers layer; the outcome's time and fault
// are set by the test so that the log lines are exact.
class ThreadRunner : public ParseRunner {
 public:
  explicit ThreadRunner(FileDocument& document) : document_(document) {}
  ~ThreadRunner() override {
    if (thread_.joinable()) thread_.join();
  }

  static inline std::uint32_t elapsedMs = 4321;
  static inline std::uint32_t faultCode = 0;  // next run reports this fault

  bool RunParser(DocumentParser& parser, std::int32_t index) override {
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this, &parser, index] {
      ParseOutcome outcome;
      outcome.elapsedMs = elapsedMs;
      if (faultCode != 0) {
        outcome.exceptionCode = faultCode;
        outcome.exceptionAddress = 0x7F0012345678;
      } else {
        outcome.result = parser.ParseFile(*document_.Record());
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        outcome_ = outcome;
      }
      if (DocumentWindow* window = document_.Window()) {
        window->Post(Message{kMsgParserDone, static_cast<std::uint64_t>(index), PointerParam<ParseRunner>(this)},
                     Route::kWindow);
      }
      running_ = false;
    });
    return true;
  }
  bool Running() const override { return running_; }
  ParseOutcome Outcome() const override {
    std::lock_guard<std::mutex> guard(mutex_);
    return outcome_;
  }

 private:
  FileDocument& document_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  ParseOutcome outcome_;
};

struct Recorder {
  std::vector<std::string> calls;
};

class RecordingReferences : public DocumentReferences {
 public:
  explicit RecordingReferences(Recorder& recorder) : recorder_(recorder) {}
  void StartScan() override { recorder_.calls.push_back("refers scan"); }
  std::int32_t RemoveRange(Address start, Address end) override {
    recorder_.calls.push_back("refers remove " + std::to_string(start) + ".." + std::to_string(end));
    return 0;
  }

 private:
  Recorder& recorder_;
};

class RecordingStringScan : public DocumentStringScan {
 public:
  explicit RecordingStringScan(Recorder& recorder) : recorder_(recorder) {}
  void StartScan() override { recorder_.calls.push_back("stringz scan"); }

 private:
  Recorder& recorder_;
};

class RecordingFindResults : public DocumentFindResults {
 public:
  explicit RecordingFindResults(Recorder& recorder) : recorder_(recorder) {}
  std::int32_t RemoveRange(std::int32_t slot, Address start, Address end) override {
    recorder_.calls.push_back("find" + std::to_string(slot) + " remove " + std::to_string(start) + ".." +
                              std::to_string(end));
    return 0;
  }

 private:
  Recorder& recorder_;
};

// Line starts every 4 bytes.
class FourByteRegions : public DocumentRegions {
 public:
  explicit FourByteRegions(Recorder& recorder) : recorder_(recorder) {}
  void OnSegmentAdded(const KSegment& segment) override {
    recorder_.calls.push_back("region segment " + std::to_string(segment.Start()));
  }
  bool IsLineStart(Address address) override { return address % 4 == 0; }

 private:
  Recorder& recorder_;
};

// A decoder that is never asked to decode here: it only has to exist.
class IdleDecoder : public BDecodeEngine {
 public:
  IdleDecoder(DecodeHost* host, std::int32_t mode) : BDecodeEngine(host, mode) {}
  std::unique_ptr<BDecodeEngine> Clone() const override { return std::make_unique<IdleDecoder>(document_, mode_); }
  Address SyncToInstruction(Address, Address target) override { return target; }
  std::int32_t Decode(Address, const std::uint8_t*) override { return 1; }
  std::int32_t DecodeAt(Address) override { return 1; }
  const std::uint8_t* GetBytes() const override { return nullptr; }
  std::int32_t GetTargets(TARGET_DATA*) override { return 0; }
  const char16_t* GetText() override { return u""; }
  bool IsInvalid() const override { return true; }
};

inline std::string Text(const StringW& s) { return s.ToUtf8(); }

inline std::vector<std::string> LogTexts(const FileDocument& document) {
  std::vector<std::string> lines;
  for (const LogLine& line : document.GetLog().Lines()) lines.push_back(line.text.ToUtf8());
  return lines;
}

// A fixture with one window (recording every message its panes see) and the
// seams of every later layer.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadRunner::elapsedMs = 4321;
    ThreadRunner::faultCode = 0;
    window.Queue().AddDescendant([this](const Message& m) { paneMessages.push_back(m); });
    window.Queue().SetListing([this](const Message& m) { listingMessages.push_back(m); });
    services.makeParseRunner = [](FileDocument& d) { return std::make_unique<ThreadRunner>(d); };
    services.makeDecoder = [](FileDocument& d, std::int32_t bits) { return std::make_unique<IdleDecoder>(&d, bits); };
    services.makeRegions = [this](FileDocument&) { return std::make_unique<FourByteRegions>(recorder); };
    services.makeReferences = [this](FileDocument&) { return std::make_unique<RecordingReferences>(recorder); };
    services.makeStringScan = [this](FileDocument&) { return std::make_unique<RecordingStringScan>(recorder); };
    services.makeFindResults = [this](FileDocument&) { return std::make_unique<RecordingFindResults>(recorder); };
  }

  // Opens path with the main (and second) parser into the process's list.
  std::unique_ptr<FileDocument> Open(const std::string& path, std::uint16_t codeSize = 32,
                                     std::uint32_t flags = 0, ScriptedParser* second = nullptr) {
    OpenRequest request;
    request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
    request.record->SetCodeSize(codeSize);
    request.record->SetProcessor(kProcessorX86);
    request.record->SetFlags(flags);
    request.mainParser = &main;
    request.secondParser = second;
    return FileDocument::OpenDocument(&window, options, request, OpenDocuments(), services);
  }

  // Messages the panes saw with this id.
  std::vector<Message> PaneMessages(std::uint32_t id) const {
    std::vector<Message> found;
    for (const Message& m : paneMessages) {
      if (m.id == id) found.push_back(m);
    }
    return found;
  }

  TempDir temp;
  Options options;
  Recorder recorder;
  DocumentServices services;
  ScriptedParser main{u"Main T"};
  std::vector<Message> paneMessages;
  std::vector<Message> listingMessages;
  HeadlessWindow window;  // after what its queue's receivers use, before the documents
};

}  // namespace kv::testing_document
