/*
 * Sets the process abort flag, either at once or after a Yes to the question object, and closes
 * any open question before asking a new one.
 */
#include "foundation/abort_flag.h"

#include <cstdarg>

#include "foundation/strings.h"

namespace kv {
namespace {

void FormatQuestion(char16_t (&out)[kAbortTextCapacity], const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  // A failed format leaves an empty text rather than garbage.
  if (FormatInto(out, kAbortTextCapacity, format, args) < 0) out[0] = u'\0';
  va_end(args);
}

}  // namespace

bool AbortFlag::RequestAbort(const char16_t* what) {
  if (IsSet()) return true;
  // An open question is answered No before a new one is shown.
  CloseAbortQuestion();
  BAbortQuestion* question = question_.load();
  if (!question) {
    flag_.store(1, std::memory_order_release);
    return true;
  }
  char16_t text[kAbortTextCapacity];
  FormatQuestion(text, kAbortQuestionFormat, what ? what : u"");
  if (question->Ask(text, kAbortCaption)) flag_.store(1, std::memory_order_release);
  // Reports the flag itself, so a flag set by another request during Ask also counts.
  return IsSet();
}

void AbortFlag::CloseAbortQuestion() {
  if (BAbortQuestion* question = question_.load()) question->Close();
}

AbortFlag& ProcessAbortFlag() {
  static AbortFlag flag;
  return flag;
}

}  // namespace kv
