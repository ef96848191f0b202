/*
 * Tests how AbortFlag confirms an abort. A request asks a BAbortQuestion and sets the flag only on
 * Yes. A request on a flag that is already set returns true at once. A newer request, or
 * CloseAbortQuestion, closes any open question, and that question then counts as No.
 * ScriptedQuestion answers from a script, logs ask, answer and close events in order, and can run
 * a hook while a question is open to re-enter the flag on the same thread. BlockingQuestion holds
 * Ask until another thread answers or closes it.
 */
#include "foundation/abort_flag.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

// Keeps each UTF-16 unit below 0x80 and maps every other unit to '?', so only ASCII text compares
// exactly; it stops at the first zero unit.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// Records what was asked; answers from a script. A hook may run inside Ask,
// while the question is open (the user pressing ESC again, a run finishing).
class ScriptedQuestion : public BAbortQuestion {
 public:
  // The id is the count of questions asked before. The hook for that id runs before the answer is
  // read, so a Close made inside it turns the answer into No. The && short-circuits, so a closed
  // question never reads its scripted answer.
  bool Ask(const char16_t* text, const char16_t* caption) override {
    const int id = static_cast<int>(asked.size());
    asked.push_back(Narrow(text));
    captions.push_back(Narrow(caption));
    events.push_back("ask" + std::to_string(id));
    open.push_back(true);
    if (id < static_cast<int>(while_open.size()) && while_open[id]) while_open[id]();
    const bool answer = open[id] && answers.at(id);
    open[id] = false;
    events.push_back("answered" + std::to_string(id) + (answer ? ":yes" : ":no"));
    return answer;
  }
  // Marks every question asked so far as closed, including one still inside an outer Ask; this is
  // how a nested request makes the outer question return No.
  void Close() override {
    events.push_back("close");
    for (auto&& is_open : open) is_open = false;
  }

  // Indexed by question id; a while_open entry that is missing or empty means no hook for that
  // question.
  std::vector<bool> answers;
  std::vector<std::function<void()>> while_open;
  std::vector<std::string> asked, captions, events;
  std::vector<bool> open;
};

// The first request is answered No, so it returns false and leaves the flag clear; the second is
// answered Yes and sets it.
TEST(AbortFlagTest, AsksTheQuestionAndSetsTheFlagOnlyOnYes) {
  ScriptedQuestion question;
  question.answers = {false, true};
  AbortFlag flag(&question);
  EXPECT_FALSE(flag.RequestAbort(u"parsing"));
  EXPECT_FALSE(flag.IsSet());
  EXPECT_TRUE(flag.RequestAbort(u"all operations"));
  EXPECT_TRUE(flag.IsSet());
  EXPECT_EQ(question.asked, (std::vector<std::string>{"Do You want cancel parsing ?",
                                                      "Do You want cancel all operations ?"}));
  EXPECT_EQ(question.captions[0], "Ask confirm abort");
  flag.ClearAbort();
  EXPECT_FALSE(flag.IsSet());
}

// With the flag set, the second request logs no events and adds no question.
TEST(AbortFlagTest, SetFlagReturnsAtOnceWithoutClosingOrAsking) {
  ScriptedQuestion question;
  question.answers = {true};
  AbortFlag flag(&question);
  ASSERT_TRUE(flag.RequestAbort(u"finding"));
  question.events.clear();
  EXPECT_TRUE(flag.RequestAbort(u"finding"));
  EXPECT_TRUE(question.events.empty());
  EXPECT_EQ(question.asked.size(), 1u);
}

// The 100-unit subject overflows the text buffer, so the question is cut to kAbortTextCapacity - 1
// characters and still keeps its fixed prefix.
TEST(AbortFlagTest, QuestionTextIsCutToItsBuffer) {
  ScriptedQuestion question;
  question.answers = {false};
  AbortFlag flag(&question);
  const std::u16string what(100, u'w');
  flag.RequestAbort(what.c_str());
  ASSERT_EQ(question.asked.size(), 1u);
  EXPECT_EQ(question.asked[0].size(), static_cast<size_t>(kAbortTextCapacity - 1));
  EXPECT_EQ(question.asked[0].rfind("Do You want cancel www", 0), 0u);
}

// ESC pressed again while the first question is open: the second request
// closes the first question as No before asking its own.
TEST(AbortFlagTest, SecondRequestClosesTheOpenQuestionFirst) {
  struct Case {
    bool second_answer;
    bool flag_after;
  };
  // Each request first closes, even when nothing is open. The nested request then closes question
  // 0 and asks question 1. Question 0 returns No last, after question 1 has been answered.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.second_answer);
    ScriptedQuestion question;
    AbortFlag flag(&question);
    // Question 0's scripted Yes is read only if it is still open, and the nested Close prevents
    // that.
    question.answers = {true, c.second_answer};  // the first Yes never counts
    question.while_open = {[&] { flag.RequestAbort(u"finding"); }};
    EXPECT_EQ(flag.RequestAbort(u"finding"), c.flag_after);
    EXPECT_EQ(flag.IsSet(), c.flag_after);
    const std::string second = c.second_answer ? "answered1:yes" : "answered1:no";
    EXPECT_EQ(question.events,
              (std::vector<std::string>{"close", "ask0", "close", "ask1", second, "answered0:no"}));
  }
}

// The hook stands for a run ending while the question is open, so the scripted Yes is ignored.
TEST(AbortFlagTest, FinishedRunClosesTheQuestionAsNo) {
  ScriptedQuestion question;
  AbortFlag flag(&question);
  question.answers = {true};
  question.while_open = {[&] { flag.CloseAbortQuestion(); }};
  EXPECT_FALSE(flag.RequestAbort(u"parsing"));
  EXPECT_FALSE(flag.IsSet());
}

// With no question object the request sets the flag. SetQuestion(nullptr) removes the fixed No,
// and the next request stands.
TEST(AbortFlagTest, WithoutQuestionOrWithFixedAnswer) {
  AbortFlag unattended;
  EXPECT_TRUE(unattended.RequestAbort(u"parsing")) << "nobody to ask: the request stands";
  FixedAbortAnswer no(false);
  AbortFlag refused(&no);
  EXPECT_FALSE(refused.RequestAbort(u"parsing"));
  refused.SetQuestion(nullptr);
  EXPECT_TRUE(refused.RequestAbort(u"parsing"));
}

// A question that stays open until another thread answers or closes it, as a
// message box does.
class BlockingQuestion : public BAbortQuestion {
 public:
  // Waits until Close has covered this id or Answer has given one. If both happened, closing wins
  // and the answer is No.
  bool Ask(const char16_t*, const char16_t*) override {
    std::unique_lock lock(mutex_);
    const int id = next_++;
    ++open_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return closed_through_ >= id || answers_.count(id) != 0; });
    --open_;
    changed_.notify_all();
    return closed_through_ < id && answers_[id];
  }
  // Covers every id handed out so far; a later Ask gets a larger id and stays open.
  void Close() override {
    std::lock_guard lock(mutex_);
    closed_through_ = next_ - 1;
    changed_.notify_all();
  }
  // May come before Ask for that id; the wait predicate then passes at once.
  void Answer(int id, bool yes) {
    std::lock_guard lock(mutex_);
    answers_[id] = yes;
    changed_.notify_all();
  }
  // Waits until count questions have been asked and exactly open are open.
  void WaitFor(int count, int open) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ == count && open_ == open; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // closed_through_ starts at -1, so no id counts as closed until Close runs.
  int next_ = 0, open_ = 0, closed_through_ = -1;
  std::map<int, bool> answers_;
};

// The same rules when the requests come from different threads, with a
// worker polling the flag meanwhile.
TEST(AbortFlagTest, RequestsFromTwoThreadsAndAPollingWorker) {
  BlockingQuestion question;
  AbortFlag flag(&question);
  std::atomic<bool> seen_early{false};
  std::atomic<bool> first_done{false};
  // The worker spins until the flag is set and records whether that happened before the first
  // request returned. It must not happen, because the first question ends as No.
  std::thread worker([&] {
    while (!flag.IsSet()) std::this_thread::yield();
    if (!first_done.load()) seen_early.store(true);
  });
  auto first = std::async(std::launch::async, [&] { return flag.RequestAbort(u"finding"); });
  // The second request starts only once question 0 is open, so it is the one that closes question
  // 0.
  question.WaitFor(1, 1);
  auto second = std::async(std::launch::async, [&] { return flag.RequestAbort(u"finding"); });
  EXPECT_FALSE(first.get()) << "the first question is closed as No by the second request";
  first_done.store(true);
  // Question 1 is asked and open, and question 0 has left; the flag stays clear until question 1
  // is answered.
  question.WaitFor(2, 1);
  EXPECT_FALSE(flag.IsSet());
  // Yes to id 1 lets the second request set the flag, which also ends the worker's loop.
  question.Answer(1, true);
  EXPECT_TRUE(second.get());
  worker.join();
  EXPECT_FALSE(seen_early.load());
  EXPECT_TRUE(flag.IsSet());
}

}  // namespace
}  // namespace kv
