// Closing never waits for a parser, and a script parser answers the open
// dialog while the same script parses another document. Both parsers here
// block until the test lets them go; a watchdog lets them go after a while
// instead, so a regression fails (the watchdog was needed) rather than hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "kvn_api.h"
#include "parser_test_support.h"
#include "parsers/file_parser_lua.h"
#include "parsers/probe_record.h"

namespace kv::testing_parsers {
namespace {

using namespace std::chrono_literals;

// Opens a gate once: by the test, or by the watchdog after the time limit.
class Gate {
 public:
  explicit Gate(std::function<void()> open) : open_(std::move(open)) {
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!changed_.wait_for(lock, 15s, [this] { return opened_; })) {
        byWatchdog_ = true;
        OpenLocked();
      }
    });
  }
  ~Gate() {
    Open();
    watchdog_.join();
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    OpenLocked();
  }
  bool OpenedByWatchdog() {
    std::lock_guard<std::mutex> lock(mutex_);
    return byWatchdog_;
  }

 private:
  void OpenLocked() {
    if (opened_) return;
    opened_ = true;
    open_();
    changed_.notify_all();
  }

  std::function<void()> open_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool opened_ = false;
  bool byWatchdog_ = false;
  std::thread watchdog_;
};

// A parser that adds a data segment, then waits for its gate and calls the
// exported function again, keeping the answer.
class BlockingParser final : public DocumentParser {
 public:
  StringW Title() const override { return u"Blocking"; }
  bool IsBusy() const override { return false; }
  void OnFileOpen(ParseRecord&) override {}
  void OnFileClose(ParseRecord&) override {}
  void ReleaseFileState(ParseRecord&) override {}
  std::int32_t ReadVirtual(ParseRecord&, Address, std::uint8_t*, std::int32_t) override { return 0; }
  bool ParseFile(ParseRecord& record) override {
    const std::uint32_t id = record.DocumentId();
    KvnFileAddDataSegment(id, 0x1000, 0, 16, 16);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      inside_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    lateAnswer_ = KvnFileLog(id, u"still here");
    returned_ = true;
    return true;
  }

  void WaitUntilInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return inside_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool Returned() const { return returned_; }
  int LateAnswer() const { return lateAnswer_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inside_ = false;
  bool released_ = false;
  std::atomic<bool> returned_{false};
  std::atomic<int> lateAnswer_{-1};
};

TEST_F(ParseRunTest, DeletingADocumentReturnsWhileItsParserStillRuns) {
  BlockingParser parser;
  Gate gate([&parser] { parser.Release(); });
  const std::string path = temp.File("data.bin", std::vector<std::uint8_t>(16, 0x90));
  Open(path, &parser, nullptr, 32, 0x1000, 0, false);
  parser.WaitUntilInside();
  const std::uint32_t id = document->Id();
  ASSERT_NE(FileDocument::FindDocument(id), nullptr);

  document->Close();
  document.reset();

  // Returned without the parser: the test has not opened the gate yet.
  EXPECT_FALSE(gate.OpenedByWatchdog());
  EXPECT_FALSE(parser.Returned());
  EXPECT_EQ(FileDocument::FindDocument(id), nullptr);
  gate.Open();
  FileDocument::WaitForReleasedDocuments();
  EXPECT_TRUE(parser.Returned());
  // The parser outlived the document's identifier: its call was refused.
  EXPECT_EQ(parser.LateAnswer(), 0);
  EXPECT_FALSE(gate.OpenedByWatchdog());
}

TEST_F(ParseRunTest, ADocumentWithoutRunningActivitiesIsFreedAtOnce) {
  BlockingParser parser;
  Gate gate([&parser] { parser.Release(); });
  gate.Open();
  const std::string path = temp.File("data.bin", std::vector<std::uint8_t>(16, 0x90));
  Open(path, &parser);
  EXPECT_TRUE(parser.Returned());
  document.reset();
  // Nothing went to the reaper, so there is nothing to wait for.
  FileDocument::WaitForReleasedDocuments();
  EXPECT_EQ(OpenDocuments().Count(), 0);
}

TEST_F(ParseRunTest, AScriptKnowsAFileWhileItParsesAnother) {
  // ParseFile says it is inside (a file appears), then waits for the release
  // file; IKnowThisFile of the same parser must answer meanwhile.
  const std::string inside = temp.Path() + "inside";
  const std::string release = temp.Path() + "release";
  const std::string script =
      "function ApiVersionUsed() return 2506 end\n"
      "function IKnowThisFile(path) return 0x1000, 32, 1, 0 end\n"
      "function ParseFile(id, path, base, codesize)\n"
      "  KvnFileAddDataSegment(id, base, 0, 16, 16)\n"
      "  io.open('" + inside + "', 'w'):close()\n"
      "  while io.open('" + release + "', 'r') == nil do end\n"
      "  return 1\n"
      "end\n";
  auto owned = std::make_unique<FileParserLua>();
  ASSERT_TRUE(owned->Load(StringW::FromUtf8(temp.File("wait.lua", std::vector<std::uint8_t>(script.begin(), script.end())))))
      << owned->ErrorText().ToUtf8();
  FileParserLua* parser = static_cast<FileParserLua*>(parsers.Add(std::move(owned)));
  const std::string data = temp.File("data.bin", std::vector<std::uint8_t>(16, 0x90));
  ProbeRecord first(StringW::FromUtf8(data));
  ASSERT_TRUE(parser->IKnowThisFile(first));
  Gate gate([release] { std::ofstream(release).put('x'); });

  Open(data, parser, nullptr, 32, 0x1000, 0, false);
  for (int i = 0; i < 1500 && !std::filesystem::exists(inside); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(inside));

  ProbeRecord other(StringW::FromUtf8(temp.File("other.bin", std::vector<std::uint8_t>(8, 0))));
  EXPECT_TRUE(parser->IKnowThisFile(other)) << parser->ErrorText().ToUtf8();
  EXPECT_FALSE(gate.OpenedByWatchdog());
  EXPECT_EQ(other.BaseAddress(), 0x1000);
  // The answer came from a second state: the first is inside ParseFile.
  EXPECT_EQ(parser->StateCount(), 2);

  gate.Open();
  EXPECT_TRUE(window.RunUntilIdle(std::chrono::seconds(20)));
  EXPECT_TRUE(document->IsReady());
  EXPECT_FALSE(gate.OpenedByWatchdog());
}

}  // namespace
}  // namespace kv::testing_parsers
