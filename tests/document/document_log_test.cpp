// The document log's capacity: the oldest lines go first, the error count and
// the listener's indexes stay right, a document takes its capacity from its
// options; text from files is kept with its controls escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_log.h"
#include "foundation/utf8.h"
#include "document_fixture.h"

namespace kv {
namespace {

using testing_document::DocumentTest;
using testing_document::LogTexts;

// "!" in front of a text writes it as an error line; "+" in front continues
// the last line (BeginLine first).
void Write(DocumentLog& log, const std::string& entry) {
  std::u16string text = StringW::FromUtf8(entry);
  if (!text.empty() && text[0] == u'+') {
    log.BeginLine();
    text.erase(0, 1);
  }
  if (!text.empty() && text[0] == u'!') {
    text.erase(0, 1);
    log.LogError(u"%s", text.c_str());
  } else {
    log.Log(u"%s", text.c_str());
  }
}

std::vector<std::string> Texts(const DocumentLog& log) {
  std::vector<std::string> texts;
  for (const LogLine& line : log.Lines()) texts.push_back(line.text.ToUtf8());
  return texts;
}

class RecordingListener : public LogListener {
 public:
  void OnLogLine(std::int32_t index, const LogLine& line, bool completed) override {
    events.push_back((completed ? "complete " : "line ") + std::to_string(index) + " " +
                     line.text.ToUtf8());
  }
  void OnLogLinesDropped(std::int32_t count) override {
    events.push_back("dropped " + std::to_string(count));
  }
  void OnStatusText(const StringW& text) override { events.push_back("status " + text.ToUtf8()); }

  std::vector<std::string> events;
};

TEST(DocumentLogCapacity, OldestLinesGoFirst) {
  // Capacity 32: one character is the end mark; a line costs its text and a
  // terminator, an error line one style character more.
  struct Row {
    const char* name;
    std::vector<std::string> written;
    std::vector<std::string> kept;
    std::int64_t dropped;
    std::int64_t used;
  };
  const std::vector<Row> rows = {
      {"below the capacity", {"aaaaaaaaa", "bbbbbbbbb"}, {"aaaaaaaaa", "bbbbbbbbb"}, 0, 21},
      {"exactly the free space drops nothing",
       {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", ""},
       {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", ""},
       0,
       32},
      {"one above drops the oldest",
       {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", "d"},
       {"bbbbbbbbb", "ccccccccc", "d"},
       1,
       23},
      {"an error line costs its style character",
       {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", "!"},
       {"bbbbbbbbb", "ccccccccc", ""},
       1,
       23},
      {"as many as needed go",
       {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc", "dddddddddddddddddddd"},
       {"ccccccccc", "dddddddddddddddddddd"},
       2,
       32},
      {"a line of the whole capacity keeps only itself",
       {"aaaaaaaaa", "bbbbbbbbb", std::string(30, 'x')},
       {std::string(30, 'x')},
       2,
       32},
      {"a line longer than the capacity is not kept",
       {"aaaaaaaaa", std::string(31, 'x'), "bbbbbbbbb"},
       {"aaaaaaaaa", "bbbbbbbbb"},
       0,
       21},
  };
  for (const Row& row : rows) {
    DocumentLog log;
    log.SetCapacity(32);
    for (const std::string& entry : row.written) Write(log, entry);
    EXPECT_EQ(Texts(log), row.kept) << row.name;
    EXPECT_EQ(log.DroppedLineCount(), row.dropped) << row.name;
    EXPECT_EQ(log.Used(), row.used) << row.name;
    EXPECT_LE(log.Used(), log.Capacity()) << row.name;
  }
}

TEST(DocumentLogCapacity, ErrorsCountWhetherTheirLinesStayOrNot) {
  DocumentLog log;
  log.SetCapacity(64);
  for (int i = 0; i < 100; ++i) {
    log.LogError(u"Address %s not found", u"00401000");
    log.Log(u"plain %d", i);
  }
  log.LogError(u"%s", std::u16string(200, u'e').c_str());  // not kept
  log.CountError();
  EXPECT_EQ(log.ErrorCount(), 102);
  EXPECT_LT(log.LineCount(), 10);
  EXPECT_EQ(log.DroppedLineCount() + log.LineCount(), 200);
  EXPECT_EQ(Texts(log).back(), "plain 99");
  EXPECT_LE(log.Used(), 64);
}

TEST(DocumentLogCapacity, ContinuationCompletesItsLineAcrossADrop) {
  DocumentLog log;
  log.SetCapacity(32);
  RecordingListener listener;
  log.SetListener(&listener);
  Write(log, "aaaaaaaaa");
  Write(log, "bbbbbbbbb");
  Write(log, "Find1 is ");  // 31 used
  Write(log, "+finished");  // needs 8 more: "aaaaaaaaa" goes, the line stays
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"bbbbbbbbb", "Find1 is finished"}));
  EXPECT_EQ(log.Used(), 29);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"line 0 aaaaaaaaa", "line 1 bbbbbbbbb", "line 2 Find1 is ",
                                      "dropped 1", "complete 1 Find1 is finished"}));
  // The completed line keeps its running number (dropped lines + index): 2.
  EXPECT_EQ(log.DroppedLineCount() + 1, 2);

  // A continuation that could not fit even alone with its line is not kept;
  // neither is a later continuation of it. A new line starts afresh.
  listener.events.clear();
  Write(log, "+" + std::string(20, 'z'));
  Write(log, "+ tail");
  Write(log, "next");
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"Find1 is finished", "next"}));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"dropped 1", "line 1 next"}));

  // A line that was not kept is not completed by what follows it either.
  Write(log, std::string(40, 'L'));
  Write(log, "+ is finished in 1ms.");
  EXPECT_EQ(Texts(log).back(), "next");
  log.SetListener(nullptr);
}

TEST(DocumentLogCapacity, ListenerIndexesAreThePositionsAfterTheDrop) {
  DocumentLog log;
  log.SetCapacity(16);
  RecordingListener listener;
  log.SetListener(&listener);
  for (const char* text : {"one", "two", "three", "fourth"}) Write(log, text);
  // 1 + 4 + 4 + 6 = 15; "fourth" (7) drops "one" and "two".
  EXPECT_EQ(listener.events, (std::vector<std::string>{"line 0 one", "line 1 two", "line 2 three",
                                                       "dropped 2", "line 1 fourth"}));
  EXPECT_EQ(log.LineAt(1).text, u"fourth");
  EXPECT_EQ(log.DroppedLineCount(), 2);

  // Lowering the capacity drops at once and says so.
  listener.events.clear();
  log.SetCapacity(8);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"dropped 1"}));
  EXPECT_EQ(Texts(log), (std::vector<std::string>{"fourth"}));
  log.SetListener(nullptr);
}

TEST(DocumentLogCapacity, ShiftGivesKilocharacters) {
  EXPECT_EQ(DocumentLog::CapacityForShift(0), 1024);
  EXPECT_EQ(DocumentLog::CapacityForShift(7), 131072);
  EXPECT_EQ(DocumentLog::CapacityForShift(11), 2097152);
  EXPECT_EQ(DocumentLog().Capacity(), 131072) << "the default option's capacity";
}

TEST_F(DocumentTest, DocumentTakesItsLogCapacityFromItsOptions) {
  main.parse = [](FileDocument& d) {
    for (int i = 0; i < 500; ++i) d.Log(u"line %d of the parser", i);
    return false;
  };
  options.General.LogSizeShift.Set(0);
  auto document = Open(temp.File("a.bin", 0x100));
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const DocumentLog& log = document->GetLog();
  EXPECT_EQ(log.Capacity(), 1024);
  EXPECT_LE(log.Used(), 1024);
  EXPECT_GT(log.DroppedLineCount(), 0);
  EXPECT_EQ(LogTexts(*document).back(), "The file is not ready");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Names and section titles from a file reach log lines through the format's
// arguments; each line is kept (and shown) with its controls escaped, while
// the start log's leading style unit stays a style unit.
TEST(DocumentLogText, ControlsOfTheArgumentsAreEscaped) {
  struct Row {
    const char16_t* format;
    std::u16string argument;
    std::u16string stored;
  };
  const Row rows[] = {
      {u"ELF: section %s", u"\x1B[2J.text", u"ELF: section \\x1B[2J.text"},
      {u"name '%s'", u"a\tb\nc", u"name 'a\\tb\\nc'"},
      {u"C1 %s", u"\x9B" "0m", u"C1 \\x9B" "0m"},
      {u"file %s", u"caf\xDCE9.bin", u"file caf\\xE9.bin"},
      {u"plain %s", u"C:\\dir", u"plain C:\\dir"},
      {u"\x01%s build", u"Korvane", u"\x01Korvane build"},
      {u"\x03%s", u"\x1B", u"\x03\\x1B"},
  };
  for (const Row& row : rows) {
    DocumentLog log;
    RecordingListener listener;
    log.SetListener(&listener);
    log.LogShown(row.format, row.argument.c_str());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(std::u16string(log.Lines().back().text), row.stored);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back(), "status " + Utf16ToUtf8(row.stored)) << "the status bar shows the stored text";
  }
}

}  // namespace
}  // namespace kv
