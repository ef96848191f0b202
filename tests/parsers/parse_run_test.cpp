// The parse run end to end in the core: Start, the worker with the fault
// guard, the completion with every log line, the second parser, busy parsers,
// the abort flag and the finish steps, with the real runner, region table and
// decoder and with the test plug-ins as parsers.
#include <dlfcn.h>

#include <regex>
#include <string>
#include <vector>

#include "foundation/abort_flag.h"
#include "parsers/sture_definitions.h"
#include "parser_test_support.h"
#include "parsers/file_parser_binary.h"

namespace kv::testing_parsers {
namespace {

// The "in %s" part of a "%s is %s in %s" line: a duration text.
const std::regex kDuration(R"((0s|\d\.\d{3}s|\d+s))");

// Checks the "<role> is <state> in <duration>" line.
void ExpectVerdict(const std::string& line, const std::string& role, const std::string& state) {
  // The fixed prefix for role "Main parser" and state "failed" is "Main parser is failed in ". The
  // rest must match kDuration as a whole, so "0.250s" and "12s" pass but "1.5s" fails, because the
  // fractional form needs exactly one digit before the point and three after.
  const std::string head = role + " is " + state + " in ";
  // An ASSERT in a void helper only returns from the helper. On a prefix mismatch the duration
  // check is skipped, but the calling test keeps running.
  ASSERT_EQ(line.substr(0, head.size()), head) << line;
  EXPECT_TRUE(std::regex_match(line.substr(head.size()), kDuration)) << line;
}

// Sets the plug-in's plugin_release so that its waiting ParseFile returns.
void Release(const char* plugin, int value = 1) {
  // With RTLD_NOLOAD the call returns a handle only if the plug-in is already in the process,
  // loaded earlier by LoadPlugin. So the write below reaches the copy whose ParseFile is waiting,
  // and a null handle means the plug-in was never loaded.
  void* handle = dlopen(PluginPath(plugin).ToUtf8().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr) << plugin;
  // The exported int is written through a volatile pointer. Writing 0 before a run keeps the
  // plug-in's ParseFile waiting, as the busy and abort tests do; the default 1 lets it return.
  auto* flag = static_cast<volatile int*>(dlsym(handle, "plugin_release"));
  ASSERT_NE(flag, nullptr);
  *flag = value;
  // This only drops the reference taken by the RTLD_NOLOAD open; the earlier load still keeps the
  // library in memory.
  dlclose(handle);
}

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t fill = 0x90) {
  return std::vector<std::uint8_t>(size, fill);
}

TEST_F(ParseRunTest, InternalParserOpensTheFileAsOneSegmentAndStartsTheScans) {
  const std::string path = temp.File("whole.bin", Bytes(0x100));
  BFileParser* binary = parsers.Add(std::make_unique<FileParserBinary>());
  // Code size 32 and these two flags make the finish steps start both scans, unlike the data-file
  // test below.
  FileDocument* doc = Open(path, binary, nullptr, 32, 0x1000, 0x8000 | 0x400000);

  const std::vector<std::string> lines = LogFrom(0);
  // Five lines: the file, the main parser's title, its verdict and one starting line for each
  // scan.
  ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "The file: '" + path + "'");
  EXPECT_EQ(lines[1], "Main parser: 'Binary(internal)'");
  ExpectVerdict(lines[2], "Main parser", "successed");
  EXPECT_EQ(lines[3], "Scan refers is starting...");
  EXPECT_EQ(lines[4], "Scan stringz is starting...");
  EXPECT_TRUE(doc->IsReady());
  EXPECT_EQ(doc->GetLog().ErrorCount(), 0);
  EXPECT_EQ(scans.calls, (std::vector<std::string>{"refers scan", "stringz scan"}));

  // The internal parser maps the whole 0x100-byte file as one segment at the requested base
  // 0x1000, and the segment keeps the record's code size 32.
  ASSERT_EQ(doc->SegmentCount(), 1);
  const KSegment* segment = doc->SegmentAt(0);
  EXPECT_EQ(segment->Start(), 0x1000);
  EXPECT_EQ(segment->FileSize(), 0x100);
  EXPECT_EQ(segment->CodeSize(), 32);
  EXPECT_NE(doc->Record()->DocumentId(), 0u);
  EXPECT_FALSE(binary->IsBusy());
}

TEST_F(ParseRunTest, InternalParserOpensADataFileAsADataSegmentWithoutReferenceScan) {
  const std::string path = temp.File("data.bin", Bytes(0x40));
  BFileParser* binary = parsers.Add(std::make_unique<FileParserBinary>());
  // Code size 0 and base 0: the record describes a data file.
  FileDocument* doc = Open(path, binary, nullptr, 0, 0, 0x8000);
  const std::vector<std::string> lines = LogFrom(0);
  // Only the file, title and verdict lines; no scan starts here, so no scan line follows.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  ExpectVerdict(lines[2], "Main parser", "successed");
  EXPECT_TRUE(doc->IsReady());
  EXPECT_TRUE(scans.calls.empty());  // no decoder, so no reference scan
  ASSERT_EQ(doc->SegmentCount(), 1);
  EXPECT_EQ(doc->SegmentAt(0)->CodeSize(), 0);
}

TEST_F(ParseRunTest, AFileThatCannotBeOpenedRunsNoParser) {
  BFileParser* binary = parsers.Add(std::make_unique<FileParserBinary>());
  // A document object comes back even though the open fails, so its state can be checked.
  FileDocument* doc = Open(temp.Path() + "missing.bin", binary);
  const std::vector<std::string> lines = LogFrom(0);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  // rfind with position 0 is a starts-with test; the text after the prefix is not checked.
  EXPECT_EQ(lines[1].rfind("Open file error: ", 0), 0u) << lines[1];
  EXPECT_FALSE(doc->IsReady());
  EXPECT_EQ(doc->SegmentCount(), 0);
}

// A parser's outcome and the lines the completion writes for it: each row is
// one plug-in run as the main parser on a 0x100-byte file.
struct OutcomeRow {
  const char* plugin;
  // Each entry is one line the plug-in or the completion writes after the title, before the
  // verdict.
  std::vector<std::string> linesAfterMainParser;  // up to the verdict line
  const char* verdict;
  // The expected error count; zero also means the file must end ready.
  std::int32_t errors;
};

TEST_F(ParseRunTest, CompletionLogsEveryOutcomeOfTheMainParser) {
  // Parsers pile up in the list across rows, while each Open replaces the previous document.
  const std::vector<OutcomeRow> rows = {
      {"complete", {}, "successed", 0},
      {"returnsfalse", {"Main parser return false.", "Main parser error(s): 1"}, "failed", 1},
      {"nosegment", {"No segment defined.", "Main parser error(s): 1"}, "failed", 1},
  };
  for (const OutcomeRow& row : rows) {
    SCOPED_TRACE(row.plugin);
    // Cleared per row so that only this row's scan start is counted.
    scans.calls.clear();
    BFileParser* parser = parsers.Add(LoadPlugin(row.plugin));
    const std::string path = temp.File(std::string(row.plugin) + ".bin", Bytes(0x100));
    FileDocument* doc = Open(path, parser, nullptr, 32, 0x1000, 0x8000);
    // Skips the file line and the main parser's title.
    std::vector<std::string> lines = LogFrom(2);
    // Two more for the verdict and the final line; "returnsfalse" gives 2 + 2 = 4.
    ASSERT_EQ(lines.size(), row.linesAfterMainParser.size() + 2) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < row.linesAfterMainParser.size(); ++i) {
      EXPECT_EQ(lines[i], row.linesAfterMainParser[i]);
    }
    ExpectVerdict(lines[lines.size() - 2], "Main parser", row.verdict);
    const bool ready = row.errors == 0;
    EXPECT_EQ(lines.back(), ready ? "Scan refers is starting..." : "The file is not ready");
    EXPECT_EQ(doc->IsReady(), ready);
    EXPECT_EQ(doc->GetLog().ErrorCount(), row.errors);
    // With these flags only the reference scan starts, so a ready file records one call and a
    // failed one none.
    EXPECT_EQ(scans.calls.size(), ready ? 1u : 0u);
    EXPECT_FALSE(parser->IsBusy());
  }
}

// The fault rows: the process goes on, the line names the code and an
// address inside the plug-in, and the parser is not left busy.
TEST_F(ParseRunTest, FaultInsideParseFileIsLoggedWithItsCodeAndTheProcessGoesOn) {
  struct FaultRow {
    // The plug-in's file name, without the .kvn32 extension.
    const char* plugin;
    // The exception code as the log prints it, in hex.
    const char* code;
    std::vector<std::string> before;  // the parser's own lines before the fault
  };
  const std::vector<FaultRow> rows = {
      {"crash", "C0000005", {}},
      {"divide", "C0000094", {"before the division"}},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.plugin);
    BFileParser* parser = parsers.Add(LoadPlugin(row.plugin));
    const std::string path = temp.File(std::string(row.plugin) + ".bin", Bytes(0x100));
    FileDocument* doc = Open(path, parser);
    const std::vector<std::string> lines = LogFrom(2);
    // Five lines follow the plug-in's own: the fault, the false return, the error count, the
    // verdict and "not ready". For "divide", with one own line, that makes 6.
    ASSERT_EQ(lines.size(), row.before.size() + 5) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < row.before.size(); ++i) EXPECT_EQ(lines[i], row.before[i]);
    const std::string& fault = lines[row.before.size()];
    const std::string head = std::string("Exception code ") + row.code + " at ";
    ASSERT_EQ(fault.substr(0, head.size()), head) << fault;
    // The address is the faulting instruction, inside the plug-in's code.
    const std::uintptr_t address = std::stoull(fault.substr(head.size()), nullptr, 16);
    Dl_info info{};
    // dladdr finds the loaded object that holds the address; its file name must be this row's
    // plug-in.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(address), &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find(std::string(row.plugin) + ".kvn32"), std::string::npos);
    EXPECT_EQ(lines[row.before.size() + 1], "Main parser return false.");
    // Two errors here, against one for a plain false return in the outcome test.
    EXPECT_EQ(lines[row.before.size() + 2], "Main parser error(s): 2");
    ExpectVerdict(lines[row.before.size() + 3], "Main parser", "failed");
    EXPECT_EQ(lines.back(), "The file is not ready");
    EXPECT_EQ(doc->GetLog().ErrorCount(), 2);
    // The window's status line repeats the final log line.
    EXPECT_EQ(window.StatusText().ToUtf8(), "The file is not ready");
    EXPECT_FALSE(parser->IsBusy());
    EXPECT_FALSE(doc->IsReady());
  }
}

TEST_F(ParseRunTest, SecondParserRunsAfterASuccessfulMainParser) {
  BFileParser* main = parsers.Add(LoadPlugin("complete"));
  BFileParser* second = parsers.Add(LoadPlugin("second"));
  const std::string path = temp.File("two.bin", Bytes(0x100));
  FileDocument* doc = Open(path, main, second);
  std::vector<std::string> lines = LogFrom(2);
  // The verdict, the second parser's title, its OnFileOpen line and its verdict.
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  ExpectVerdict(lines[0], "Main parser", "successed");
  EXPECT_EQ(lines[1], "Second parser: 'Second test parser'");
  // The second parser's OnFileOpen sees the document's identifier.
  EXPECT_EQ(lines[2], "plugin OnFileOpen");
  ExpectVerdict(lines[3], "Second parser", "successed");
  EXPECT_TRUE(doc->IsReady());

  // Closing calls OnFileClose of both parsers while the document can still be
  // found; the main parser's library logs into it.
  doc->Close();
  // Skips the two header lines and the four lines checked above; the fourth line from here on is
  // not checked.
  lines = LogFrom(6);
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "plugin OnFileClose");
  EXPECT_EQ(lines[1], "plugin OnFileClose");
  EXPECT_EQ(lines[2], "File '" + path + "' is close.");
}

TEST_F(ParseRunTest, MainParserWithErrorsNeverStartsTheSecondParser) {
  BFileParser* main = parsers.Add(LoadPlugin("returnsfalse"));
  BFileParser* second = parsers.Add(LoadPlugin("second"));
  FileDocument* doc = Open(temp.File("x.bin", Bytes(0x100)), main, second);
  const std::vector<std::string> lines = LogFrom(2);
  // The plug-in's two lines, its verdict and "not ready", with no "Second parser" line at all.
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  ExpectVerdict(lines[2], "Main parser", "failed");
  EXPECT_EQ(lines[3], "The file is not ready");
  EXPECT_FALSE(doc->IsReady());
}

TEST_F(ParseRunTest, BusySecondParserIsNotStartedAndTheFileIsNotReady) {
  // Another document keeps the second parser busy inside its ParseFile.
  BFileParser* busy = parsers.Add(LoadPlugin("busysecond"));
  // Holds the plug-in inside ParseFile, so the other document's run keeps the parser busy.
  Release("busysecond", 0);
  // A window of its own, so this run's messages are delivered apart from the fixture's window.
  HeadlessWindow otherWindow;
  OpenRequest request;
  request.record = std::make_unique<ParseRecord>(StringW::FromUtf8(temp.File("other.bin", Bytes(0x10))));
  request.record->SetCodeSize(32);
  request.record->SetProcessor(kProcessorX86);
  request.mainParser = busy;
  std::unique_ptr<FileDocument> other =
      FileDocument::OpenDocument(&otherWindow, options, request, OpenDocuments(), services);
  // Polls for up to about two seconds, in 1 ms steps, until the other run has entered ParseFile.
  for (int i = 0; i < 2000 && !busy->IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(busy->IsBusy());

  BFileParser* main = parsers.Add(LoadPlugin("complete"));
  // The same busy instance serves as the second parser, so its turn finds it busy.
  FileDocument* doc = Open(temp.File("y.bin", Bytes(0x100)), main, busy);
  const std::vector<std::string> lines = LogFrom(2);
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  ExpectVerdict(lines[0], "Main parser", "successed");
  EXPECT_EQ(lines[1], "Second parser: 'Busy second'");
  EXPECT_EQ(lines[2], "Busy second is BUSY.");
  EXPECT_EQ(lines[3], "The file is not ready");
  EXPECT_FALSE(doc->IsReady());

  Release("busysecond");
  // Drains the other window so its run has finished before `other` is destroyed.
  EXPECT_TRUE(otherWindow.RunUntilIdle(std::chrono::seconds(20)));
  EXPECT_FALSE(busy->IsBusy());
  // Reset here, before the fixture's parser list, which the document points into, is torn down.
  other.reset();
}

TEST_F(ParseRunTest, ParallelFlagKeepsTheBusyFlagDown) {
  BFileParser* waiting = parsers.Add(LoadPlugin("waitmain"));
  Release("waitmain", 0);
  // Flag 0x10 is set and the call does not wait for the run.
  Open(temp.File("p.bin", Bytes(0x100)), waiting, nullptr, 32, 0x1000, 0x10, false);
  // A fixed pause, not a wait on a condition: the check below relies on the plug-in still being
  // held, which only happens at the next Release.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(document->Runner()->Running());
  // The runner is running, yet IsBusy stays false, unlike the busysecond test, where a held
  // ParseFile made the parser busy.
  EXPECT_FALSE(waiting->IsBusy());
  Release("waitmain");
  EXPECT_TRUE(window.RunUntilIdle(std::chrono::seconds(20)));
  EXPECT_TRUE(document->IsReady());
}

TEST_F(ParseRunTest, AbortWhileTheMainParserRunsLetsItFinishButTheFileIsNotReady) {
  BFileParser* waiting = parsers.Add(LoadPlugin("waitmain"));
  BFileParser* second = parsers.Add(LoadPlugin("second"));
  Release("waitmain", 0);
  // The abort question answers yes, so RequestAbort below reports the abort as taken.
  FixedAbortAnswer yes(true);
  ProcessAbortFlag().SetQuestion(&yes);
  Open(temp.File("a.bin", Bytes(0x100)), waiting, second, 32, 0x1000, 0x8000, false);
  // The abort is requested while the main parser is still held inside ParseFile.
  EXPECT_TRUE(ProcessAbortFlag().RequestAbort(u"parsing"));
  Release("waitmain");
  EXPECT_TRUE(window.RunUntilIdle(std::chrono::seconds(20)));
  // Cleared so that later tests do not inherit this answer.
  ProcessAbortFlag().SetQuestion(nullptr);

  const std::vector<std::string> lines = LogFrom(2);
  // Only the verdict and "not ready", even though a second parser was given.
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  // The parser itself succeeded: no error, but no second parser and no scan.
  ExpectVerdict(lines[0], "Main parser", "successed");
  EXPECT_EQ(lines[1], "The file is not ready");
  EXPECT_FALSE(document->IsReady());
  EXPECT_TRUE(scans.calls.empty());
  EXPECT_FALSE(ProcessAbortFlag().IsSet());  // the finish steps cleared it
}

// The road of one file with a script parser: loaded from the parser folder by
// extension, probed, its structure definitions loaded by the open step, and
// run like a library.
TEST_F(ParseRunTest, ScriptParserFromTheParserFolderParsesAndLaysItsStructures) {
  // IKnowThisFile offers base 0x2000 and code size 32. ParseFile lays a 16-byte code segment at
  // the base and a 16-byte data segment at file offset 16, then logs what MakeCodes and MakeStruct
  // return.
  const std::string script =
      "function ApiVersionUsed() return 2506 end\n"
      "function IKnowThisFile(path) return 0x2000, 32, 1, 0x8000 end\n"
      "function ParseFile(id, path, base, codesize)\n"
      "  KvnFileAddCodeSegment(id, base, 0, 16, 0)\n"
      "  KvnFileAddDataSegment(id, base + 16, 16, 16, 0)\n"
      "  KvnFileLog(id, 'codes ' .. KvnFileMakeCodes(id, base, 4))\n"
      "  KvnFileLog(id, 'struct ' .. KvnFileMakeStruct(id, base + 16, 'HDR'))\n"
      "  return 1\n"
      "end\n";
  // HDR is a WORD and a short, 4 bytes in all. Placed at 0x2010, it ends at 0x2014, and its field
  // comment lands at 0x2010.
  const std::string definitions =
      "typedef struct {\n"
      "  WORD magic; // file magic\n"
      "  short count;\n"
      "} HDR;\n";
  temp.File("script.lua", std::vector<std::uint8_t>(script.begin(), script.end()));
  // Shares the script's base name, differing only in extension.
  temp.File("script.sture", std::vector<std::uint8_t>(definitions.begin(), definitions.end()));
  DocumentLog startLog;
  parsers.LoadParsers(StringW::FromUtf8(temp.Path()), startLog);
  EXPECT_EQ(Texts(startLog), (std::vector<std::string>{temp.Path() + "script.lua  (no-savefile)",
                                                      "  'script.lua' loaded", ""}));

  const std::string path = temp.File("file.bin", Bytes(0x20));
  // The script's offer comes first and the internal binary parser's second.
  std::vector<ParserOffer> offers = parsers.ProbeFile(StringW::FromUtf8(path));
  ASSERT_EQ(offers.size(), 2u);
  BFileParser* script_parser = offers[0].parser;
  EXPECT_EQ(script_parser->Title().ToUtf8(), "script.lua");
  EXPECT_EQ(offers[1].parser->Title().ToUtf8(), "Binary(internal)");
  // Must succeed before the run, because ParseFile asks for HDR by name.
  ASSERT_TRUE(script_parser->LoadStructures(offers[0].record->CodeSize()));

  OpenRequest request;
  request.record = std::move(offers[0].record);
  request.mainParser = script_parser;
  // Opened directly instead of through Open, so the probed record keeps base 0x2000 and its other
  // values.
  document = FileDocument::OpenDocument(&window, options, request, OpenDocuments(), services);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(20)));

  const std::vector<std::string> lines = LogFrom(0);
  ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "The file: '" + path + "'");
  EXPECT_EQ(lines[1], "Main parser: 'script.lua'");
  EXPECT_EQ(lines[2], "codes 1");
  EXPECT_EQ(lines[3], "struct 1");
  ExpectVerdict(lines[4], "Main parser", "successed");
  EXPECT_EQ(lines[5], "Scan refers is starting...");
  EXPECT_TRUE(document->IsReady());
  EXPECT_EQ(scans.calls, (std::vector<std::string>{"refers scan"}));
  EXPECT_EQ(document->Record()->BaseAddress(), 0x2000);
  // The field comment from the definitions becomes the comment at the struct's start.
  EXPECT_EQ(document->OnlineComments().GetComment(0x2010).ToUtf8(), "file magic");
  // The collapse spans the 4-byte HDR: 0x2010 + 4 = 0x2014.
  EXPECT_EQ(document->Collapses().EndOf(0x2010), 0x2014);
  EXPECT_EQ(document->RunAddress(), 0x2014);
}

TEST_F(ParseRunTest, RunningParserIsTheOneTheRunnerRuns) {
  BFileParser* main = parsers.Add(LoadPlugin("complete"));
  BFileParser* second = parsers.Add(LoadPlugin("second"));
  FileDocument* doc = Open(temp.File("r.bin", Bytes(0x100)), main, second);
  // After a run with both parsers, the running parser is the second one.
  EXPECT_EQ(RunningParser(*doc), second);
  auto* runner = dynamic_cast<FileParseThread*>(doc->Runner());
  ASSERT_NE(runner, nullptr);
  // The runner's index 1 goes with the second parser, which the runner ran last.
  EXPECT_EQ(runner->Index(), 1);
}

}  // namespace
}  // namespace kv::testing_parsers
