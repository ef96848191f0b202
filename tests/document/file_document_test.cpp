// FileDocument: identifiers, opening files, the parse run's completion and
// finish, closing and reopening, notifications and the log.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "foundation/abort_flag.h"

namespace kv::testing_document {
namespace {

using Lines = std::vector<std::string>;

// Adds one segment at 0x1000 that covers the whole file with the record's code size, and returns
// whether AddSegment accepted it.
bool AddWholeFile(FileDocument& d) {
  return d.AddSegment(d.Record()->CodeSize(), 0x1000, 0, d.FileSize(), 0);
}

// Identifiers count up by one per opened document and are not given out again after a close. A
// closed document's id reads 0, and 0 is never found.
TEST_F(DocumentTest, IdentifiersAreNeverReused) {
  const std::string path = temp.File("a.bin", 16);
  main.parse = AddWholeFile;
  auto first = Open(path);
  auto second = Open(path);
  auto third = Open(path);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const std::uint32_t id1 = first->Id();
  EXPECT_NE(id1, 0u);
  EXPECT_EQ(second->Id(), id1 + 1);
  EXPECT_EQ(third->Id(), id1 + 2);
  EXPECT_EQ(FileDocument::FindDocument(id1 + 1), second.get());

  const std::uint32_t closedId = second->Id();
  ASSERT_TRUE(second->Close());
  EXPECT_EQ(second->Id(), 0u);
  EXPECT_EQ(FileDocument::FindDocument(closedId), nullptr);
  EXPECT_EQ(FileDocument::FindDocument(0), nullptr);
  second.reset();  // the document leaves the list with its window

  auto fourth = Open(path);
  EXPECT_EQ(fourth->Id(), id1 + 3);
  EXPECT_EQ(FileDocument::FindDocument(id1 + 3), fourth.get());
  // first, third and fourth remain, now that second was closed and destroyed.
  EXPECT_EQ(OpenDocuments().Count(), 3);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
}

// One parameter for OpenOutcome: make builds the path inside the temporary directory, and opens
// tells whether the document should get past the open step.
struct OpenCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;
  bool opens;
  const char* errorText;  // of the "Open file error: %s" line
};

class OpenOutcome : public DocumentTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenOutcome, LogsTheOutcomeAndKeepsTheDocument) {
  const OpenCase& c = GetParam();
  const std::string path = c.make(temp);
  // make already ran, so the file's mode was changed before the skip.
  if (std::string(c.name) == "unreadable" && geteuid() == 0) {
    GTEST_SKIP() << "running as root: file permissions do not deny reads";
  }
  main.parse = AddWholeFile;
  auto document = Open(path);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));

  const Lines lines = LogTexts(*document);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "The file: '" + path + "'");
  // A failed open writes exactly two lines and never asks the parser. The document keeps its id
  // and its place among the open documents, with FileSize -1.
  if (!c.opens) {
    EXPECT_EQ(lines[1], std::string("Open file error: ") + c.errorText);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_FALSE(document->IsReady());
    EXPECT_EQ(document->FileSize(), -1);
    EXPECT_NE(document->Id(), 0u);  // the tab stays, empty and not ready
    EXPECT_EQ(OpenDocuments().FindDocument(document->Id()), document.get());
    EXPECT_TRUE(main.calls.empty());  // no parser was asked
  } else {
    EXPECT_EQ(lines, (Lines{"The file: '" + path + "'", "Main parser: 'Main T'", "Main parser is successed in 4.321s"}));
    EXPECT_TRUE(document->IsReady());
    EXPECT_EQ(document->FileSize(), 0);
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    // Reads of an empty file return 0, yet ReadFileBytes still zeroes the buffer.
    EXPECT_EQ(document->ReadBytes(0x1000, bytes, 4), 0);
    EXPECT_EQ(document->ReadFileBytes(0, bytes, 4), 0);
    EXPECT_EQ(bytes[0] | bytes[3], 0);  // cleared all the same
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenOutcome,
    ::testing::Values(
        OpenCase{"missing", [](const TempDir& t) { return t.Path() + "/missing.bin"; }, false,
                 "No such file or directory"},
        OpenCase{"directory", [](const TempDir& t) { return t.Path(); }, false, "Is a directory"},
        OpenCase{"unreadable",
                 [](const TempDir& t) {
                   const std::string path = t.File("locked.bin", 64);
                   chmod(path.c_str(), 0);
                   return path;
                 },
                 false, "Permission denied"},
        OpenCase{"empty", [](const TempDir& t) { return t.File("empty.bin", 0); }, true, ""}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// OpenDocument moves the record and the main parser out of the request. It calls the parser's open
// step while the id is still 0, then overwrites the record's id 77 with the document's own id.
TEST_F(DocumentTest, StartTakesTheRequestOverAndTellsThePanes) {
  const std::string path = temp.File("a.bin", 0x100);
  main.parse = AddWholeFile;
  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
  request.record->SetCodeSize(32);
  request.record->SetProcessor(kProcessorX86);
  request.record->SetFlags(kFileFlagBigEndian | kFileFlagRefers);
  request.record->SetDocumentId(77);
  request.mainParser = &main;
  options.General.HistorySize.Set(5);
  options.File.DataSigned.Set(true);
  auto document = FileDocument::OpenDocument(&window, options, request, OpenDocuments(), services);
  EXPECT_EQ(request.record, nullptr);
  EXPECT_EQ(request.mainParser, nullptr);
  // OnFileOpen ran before the identifier was stored in the record.
  ASSERT_EQ(main.calls.size(), 1u);
  EXPECT_EQ(main.calls[0], "open id=0");
  EXPECT_EQ(document->Record()->DocumentId(), document->Id());
  // DataOrder index 1 and kRunFormatBigEndian both follow from kFileFlagBigEndian, and
  // kRunFormatSigned follows from DataSigned.
  EXPECT_EQ(document->GetOptions().File.DataOrder.Index(), 1);
  EXPECT_EQ(document->Names().RecentNames().Capacity(), 5);
  EXPECT_EQ(document->Names().RecentNames().Key(), u"MRUGlobalName");
  EXPECT_NE(document->Decoder(), nullptr);
  EXPECT_TRUE(document->ReferencesEnabled());
  EXPECT_EQ(document->RunFormat(), 1u | kRunFormatBigEndian | kRunFormatSigned);

  // The options message, the attach message and the parse-run start, in order.
  ASSERT_GE(paneMessages.size(), 3u);
  EXPECT_EQ(paneMessages[0].id, kMsgOptions);
  EXPECT_EQ(paneMessages[1].id, kMsgDocumentAttach);
  EXPECT_EQ(paneMessages[1].wParam, 1u);
  EXPECT_EQ(paneMessages[1].lParam, PointerParam(document.get()));
  EXPECT_EQ(paneMessages[2].id, kMsgParseRun);
  EXPECT_EQ(paneMessages[2].wParam, 1u);
  EXPECT_FALSE(document->IsReady());
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_TRUE(document->IsReady());
}

// Code size 0 makes it a data file: there is no decoder, and references stay off despite
// kFileFlagRefers. The recorder sees only the segment's region at 4096 (0x1000).
TEST_F(DocumentTest, DataFileGetsNoDecoderAndNoReferences) {
  main.parse = AddWholeFile;
  auto document = Open(temp.File("a.bin", 0x100), 0, kFileFlagRefers);
  EXPECT_EQ(document->Decoder(), nullptr);
  EXPECT_FALSE(document->ReferencesEnabled());
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"region segment 4096"}));
}

// A parser that returns true but defines no segment still fails: "No segment defined." is logged
// in error style and counted as an error. No scan starts despite the refers and ASCII flags, and
// the status text shows the final line.
TEST_F(DocumentTest, ParserWithoutSegmentFails) {
  main.parse = [](FileDocument&) { return true; };
  const std::string path = temp.File("a.bin", 0x100);
  auto document = Open(path, 32, kFileFlagRefers | kFileFlagAscii);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(LogTexts(*document), (Lines{"The file: '" + path + "'", "Main parser: 'Main T'", "No segment defined.",
                                        "Main parser error(s): 1", "Main parser is failed in 4.321s",
                                        "The file is not ready"}));
  EXPECT_EQ(document->GetLog().LineAt(2).style, kLogStyleError);
  EXPECT_EQ(document->GetLog().ErrorCount(), 1);
  EXPECT_FALSE(document->IsReady());
  EXPECT_TRUE(recorder.calls.empty());  // no scan started
  EXPECT_EQ(Text(window.StatusText()), "The file is not ready");
}

// The segment was added, so its region is recorded, but the false return is logged and counted as
// an error, and the file is not ready.
TEST_F(DocumentTest, ParserReturningFalseFails) {
  main.parse = [](FileDocument& d) {
    AddWholeFile(d);
    return false;
  };
  auto document = Open(temp.File("a.bin", 0x100), 32, kFileFlagRefers);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const Lines lines = LogTexts(*document);
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{"Main parser return false.", "Main parser error(s): 1", "Main parser is failed in 4.321s",
                   "The file is not ready"}));
  EXPECT_FALSE(document->IsReady());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"region segment 4096"}));
}

// With a fault code set, the runner logs the exception line. Since the parse never added a
// segment, the no-segment and false-return lines follow, for three errors in all.
TEST_F(DocumentTest, FaultInsideTheParserCountsTwice) {
  ThreadRunner::faultCode = 0xC0000005;
  auto document = Open(temp.File("a.bin", 0x100));
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const Lines lines = LogTexts(*document);
  EXPECT_EQ(Lines(lines.begin() + 2, lines.end()),
            (Lines{"Exception code C0000005 at 7F0012345678", "No segment defined.", "Main parser return false.",
                   "Main parser error(s): 3", "Main parser is failed in 4.321s", "The file is not ready"}));
  EXPECT_EQ(document->GetLog().ErrorCount(), 3);
}

// The second parser runs only after the main parser succeeded and sees its single segment.
// ThreadRunner::elapsedMs = 61000 prints as "1m 01s". The reference and string scans start only
// after the second parser has finished.
TEST_F(DocumentTest, SecondParserRunsAfterASuccessfulMainRunAndScansStart) {
  ScriptedParser second(u"Second S");
  std::atomic<int> secondRuns{0};
  second.parse = [&](FileDocument& d) {
    ++secondRuns;
    return d.SegmentCount() == 1;
  };
  main.parse = AddWholeFile;
  ThreadRunner::elapsedMs = 61000;
  const std::string path = temp.File("a.bin", 0x100);
  auto document = Open(path, 32, kFileFlagRefers | kFileFlagWideOdd, &second);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(secondRuns, 1);
  EXPECT_EQ(LogTexts(*document),
            (Lines{"The file: '" + path + "'", "Main parser: 'Main T'", "Main parser is successed in 1m 01s",
                   "Second parser: 'Second S'", "Second parser is successed in 1m 01s", "Scan refers is starting...",
                   "Scan stringz is starting..."}));
  EXPECT_TRUE(document->IsReady());
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"region segment 4096", "refers scan", "stringz scan"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"open id=" + std::to_string(document->Id())}));
  // One start and one end of the whole run, whatever the number of parsers.
  const auto runs = PaneMessages(kMsgParseRun);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].wParam, 1u);
  EXPECT_EQ(runs[1].wParam, 0u);
}

// An overlapping second segment logs an error, so the main run fails and the second parser is
// never started.
TEST_F(DocumentTest, SecondParserIsNotStartedAfterErrorsOrWhenBusy) {
  ScriptedParser second(u"Second S");
  std::atomic<int> secondRuns{0};
  second.parse = [&](FileDocument&) { return ++secondRuns > 0; };
  main.parse = [](FileDocument& d) {
    AddWholeFile(d);
    d.AddSegment(32, 0x1000, 0, 1, 0);  // an error: inside the first segment
    return true;
  };
  auto failed = Open(temp.File("a.bin", 0x100), 32, 0, &second);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(secondRuns, 0);
  EXPECT_FALSE(failed->IsReady());
  const Lines lines = LogTexts(*failed);
  EXPECT_EQ(lines.back(), "The file is not ready");
  EXPECT_EQ(lines[2], "Segment 1000 inside segment");

  main.parse = AddWholeFile;
  // A busy second parser is not run. It is logged as BUSY, and the file ends not ready although
  // the main parser succeeded.
  second.busy = true;
  auto busy = Open(temp.File("b.bin", 0x100), 32, 0, &second);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(secondRuns, 0);
  EXPECT_FALSE(busy->IsReady());
  const Lines busyLines = LogTexts(*busy);
  EXPECT_EQ(Lines(busyLines.begin() + 2, busyLines.end()),
            (Lines{"Main parser is successed in 4.321s", "Second parser: 'Second S'", "Second S is BUSY.",
                   "The file is not ready"}));
}

// The abort is confirmed inside the parse. The file ends not ready even though the segment was
// added, and the flag is cleared at the end of the run.
TEST_F(DocumentTest, AbortDuringTheParseLeavesTheFileNotReady) {
  main.parse = [](FileDocument& d) {
    ProcessAbortFlag().SetQuestion(nullptr);
    ProcessAbortFlag().RequestAbort(u"parsing");  // no question object: confirmed
    return AddWholeFile(d);
  };
  auto document = Open(temp.File("a.bin", 0x100));
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_FALSE(document->IsReady());
  EXPECT_EQ(LogTexts(*document).back(), "The file is not ready");
  EXPECT_FALSE(ProcessAbortFlag().IsSet());  // cleared when the run finished
}

// SetRestored is called before the interface thread handles the parse completion. The run then
// ends with "The file is restored" and starts no scans, leaving only the segment's region in the
// recorder.
TEST_F(DocumentTest, RestoredDocumentStartsNoScan) {
  main.parse = AddWholeFile;
  auto document = Open(temp.File("a.bin", 0x100), 32, kFileFlagRefers | kFileFlagAscii);
  document->SetRestored(true);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(LogTexts(*document).back(), "The file is restored");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"region segment 4096"}));
}

// Waiting for the runner to stop leaves its completion queued but unhandled. Close then drops the
// id and the window, aborts both finds and sends a detach (attach wParam 0). The main parser is
// closed and released, and the second parser is only closed.
TEST_F(DocumentTest, CloseEndsTheDocumentAndIgnoresLateCompletions) {
  ScriptedParser second(u"Second S");
  main.parse = AddWholeFile;
  const std::string path = temp.File("a.bin", 0x100);
  auto document = Open(path, 32, 0, &second);
  // The main parser's completion is still queued when the document closes.
  while (document->Runner()->Running()) std::this_thread::yield();
  ASSERT_TRUE(document->Close());
  EXPECT_EQ(document->Id(), 0u);
  EXPECT_EQ(document->Window(), nullptr);
  EXPECT_TRUE(document->IsClosing());
  EXPECT_TRUE(document->Find(0).abort);
  EXPECT_TRUE(document->Find(1).abort);
  const auto attach = PaneMessages(kMsgDocumentAttach);
  ASSERT_EQ(attach.size(), 2u);
  EXPECT_EQ(attach[1].wParam, 0u);
  EXPECT_EQ(main.calls, (std::vector<std::string>{"open id=0", "close Main T", "release Main T"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"close Second S"}));

  // Handling the late completion adds no parser result: the log ends with the close line and the
  // separator.
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(LogTexts(*document), (Lines{"The file: '" + path + "'", "Main parser: 'Main T'",
                                        "File '" + path + "' is close.", "--- --- ---"}));
  EXPECT_TRUE(second.calls.size() == 1);  // never opened
}

// Documents before and after the reopened one show that it keeps its tab position. The DataDecimal
// option set on the old document carries over and sets kRunFormatDecimal.
TEST_F(DocumentTest, ReopenReplacesTheDocumentInItsPlace) {
  main.parse = AddWholeFile;
  const std::string path = temp.File("a.bin", 0x100);
  auto before = Open(temp.File("before.bin", 0x10));
  auto document = Open(path);
  auto after = Open(temp.File("after.bin", 0x10));
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  document->GetOptions().File.DataDecimal.Set(true);
  const std::uint32_t oldId = document->Id();
  const std::int32_t count = OpenDocuments().Count();

  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
  request.record->SetCodeSize(16);
  request.record->SetProcessor(kProcessorX86);
  request.mainParser = &main;
  // Reopen takes the unique_ptr by reference and leaves it null. The new document gets a higher
  // id, and the old id can no longer be found.
  std::unique_ptr<FileDocument> reopened = FileDocument::Reopen(document, request);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(document, nullptr);
  EXPECT_GT(reopened->Id(), oldId);
  EXPECT_EQ(FileDocument::FindDocument(oldId), nullptr);
  EXPECT_EQ(OpenDocuments().Count(), count);
  // The open documents are before, document and after, so count-2 is the middle tab.
  EXPECT_EQ(OpenDocuments().At(count - 2), reopened.get());  // the same tab
  EXPECT_EQ(window.Document(), reopened.get());
  EXPECT_TRUE(reopened->GetOptions().File.DataDecimal.Value());
  EXPECT_EQ(reopened->RunFormat() & kRunFormatDecimal, kRunFormatDecimal);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_TRUE(reopened->IsReady());
  // The segment takes the new request's code size of 16, not the 32 used before.
  EXPECT_EQ(reopened->SegmentAt(0)->CodeSize(), 16);
}

// Without a runner factory the parse cannot start: the failure is logged and the file ends not
// ready.
TEST_F(DocumentTest, WithoutRunnerOrParserTheRunEndsNotReady) {
  const std::string path = temp.File("a.bin", 0x10);
  services.makeParseRunner = nullptr;
  auto noRunner = Open(path);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_EQ(LogTexts(*noRunner), (Lines{"The file: '" + path + "'", "Main parser: 'Main T'",
                                        "Main parser 'Main T' could not be started", "The file is not ready"}));
  EXPECT_FALSE(noRunner->IsReady());

  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(path));
  // A request with no main parser logs "No main parser" as an error right away. No run is queued.
  auto noParser = FileDocument::OpenDocument(&window, options, request, OpenDocuments(), services);
  EXPECT_EQ(LogTexts(*noParser), (Lines{"The file: '" + path + "'", "No main parser"}));
  EXPECT_EQ(noParser->GetLog().ErrorCount(), 1);
}

// When Notify's last argument is true, the window is told before the panes; when it is false, the
// panes come first. A call from another thread only queues the message until Pump runs on the
// interface thread, and Pump returns 1 here for that one message.
TEST_F(DocumentTest, NotifyOrderAndThreads) {
  auto document = FileDocument::Create(&window, services);
  std::vector<std::string> order;
  window.Queue().SetWindow([&](const Message& m) { order.push_back("window " + std::to_string(m.wParam)); });
  window.Queue().AddDescendant([&](const Message& m) { order.push_back("pane " + std::to_string(m.wParam)); });
  document->Notify(kMsgCursorAddress, 1, 0, true);
  document->Notify(kMsgCursorAddress, 2, 0, false);
  EXPECT_EQ(order, (std::vector<std::string>{"window 1", "pane 1", "pane 2", "window 2"}));

  // From another thread nothing runs until the interface thread pumps.
  order.clear();
  std::thread worker([&] { document->Notify(kMsgCursorAddress, 3, 0, true); });
  worker.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(window.Queue().Pump(), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"window 3", "pane 3"}));
}

// After LogError and BeginLine, the next Log extends the error line instead of opening a new one,
// and the line keeps its error style. The echo receives the extended line again with the completed
// flag (+). LogShown starts a new line and also sets the status text.
TEST_F(DocumentTest, LogLinesErrorsAndContinuation) {
  auto document = FileDocument::Create(&window, services);
  std::vector<std::string> echoed;
  window.SetEcho([&](const LogLine& line, bool completed) {
    echoed.push_back((completed ? "+" : "") + line.text.ToUtf8());
  });
  document->Log(u"Find%d for '%s' is ", 1, u"mov");
  document->LogError(u"Segment %s out file", u"1000");
  document->BeginLine();
  document->Log(u"finished in %s.", u"0s");
  document->LogShown(u"shown %d", 7);
  const auto lines = document->GetLog().Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[0].text), "Find1 for 'mov' is ");
  EXPECT_EQ(Text(lines[1].text), "Segment 1000 out filefinished in 0s.");
  EXPECT_EQ(lines[1].style, kLogStyleError);
  EXPECT_EQ(document->GetLog().ErrorCount(), 1);
  EXPECT_EQ(echoed, (std::vector<std::string>{"Find1 for 'mov' is ", "Segment 1000 out file",
                                              "+Segment 1000 out filefinished in 0s.", "shown 7"}));
  EXPECT_EQ(Text(window.StatusText()), "shown 7");
}

// 4 threads × 500 calls must give exactly 2000 errors and 2000 lines, with none lost to concurrent
// updates of the count.
TEST_F(DocumentTest, ErrorCountIsExactUnderConcurrentErrors) {
  auto document = FileDocument::Create(&window, services);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) document->LogError(u"error %d", i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(document->GetLog().ErrorCount(), 2000);
  EXPECT_EQ(document->GetLog().LineCount(), 2000);
}

}  // namespace
}  // namespace kv::testing_document
