// The process-wide abort flag and the question that sets it.
//
// The flag is one byte, set when the user confirmed that running activities
// should stop, cleared by whoever finishes the stop. It is written by the
// interface thread and read by activities between units of work, so it is an
// atomic (no lock; acquire/release so that what was written before setting it
// is seen by a reader that sees it set).
//
// The question itself belongs to the user interface: BAbortQuestion is
// implemented by the GUI as a Yes/No message box captioned kAbortCaption, and
// by headless programs and tests with FixedAbortAnswer or their own class. Ask
// blocks until answered; Close ends an open question as if answered No. A
// second request while a question is open (ESC pressed twice) first closes the
// open one, then asks again; the No of the closed question never clears a flag
// that the newer question set. Without a question object a request is taken
// as confirmed: nobody is there to ask, and the request came from the user.
#pragma once

#include <atomic>
#include <cstdint>

namespace kv {

inline constexpr char16_t kAbortCaption[] = u"Ask confirm abort";
inline constexpr char16_t kAbortQuestionFormat[] = u"Do You want cancel %s ?";
// The question text is formatted into a buffer of this many units (with the
// terminator); a longer text is cut.
inline constexpr int kAbortTextCapacity = 64;

class BAbortQuestion {
 public:
  virtual ~BAbortQuestion() = default;
  // Shows text with Yes/No buttons under caption; true when answered Yes.
  virtual bool Ask(const char16_t* text, const char16_t* caption) = 0;
  // Ends the open question, if any, with the answer No.
  virtual void Close() = 0;
};

// Answers every question at once with the same answer; nothing stays open.
class FixedAbortAnswer : public BAbortQuestion {
 public:
  explicit FixedAbortAnswer(bool yes) : yes_(yes) {}
  bool Ask(const char16_t*, const char16_t*) override { return yes_; }
  void Close() override {}

 private:
  bool yes_;
};

class AbortFlag {
 public:
  explicit AbortFlag(BAbortQuestion* question = nullptr) : question_(question) {}
  AbortFlag(const AbortFlag&) = delete;
  AbortFlag& operator=(const AbortFlag&) = delete;

  // The question object used from now on (not owned; null: confirm at once).
  void SetQuestion(BAbortQuestion* question) { question_.store(question); }

  bool IsSet() const { return flag_.load(std::memory_order_acquire) != 0; }

  // what: "parsing", "finding" or "all operations". Returns at once when the
  // flag is set; otherwise closes an open question, asks "Do You want cancel
  // <what> ?" and sets the flag on Yes. Returns whether the flag is set.
  bool RequestAbort(const char16_t* what);

  // Ends an open question as No (a finished activity needs no answer).
  void CloseAbortQuestion();

  void ClearAbort() { flag_.store(0, std::memory_order_release); }

 private:
  std::atomic<std::uint8_t> flag_{0};
  std::atomic<BAbortQuestion*> question_;
};

// The one flag of the process.
AbortFlag& ProcessAbortFlag();

}  // namespace kv
