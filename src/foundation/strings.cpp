// StringW and StringA: formatting into the string and field splitting.
// Formatting goes through a small stack buffer first and falls back to a
// buffer of kFormatLimit units only when the text is longer, so the common
// short log line costs one allocation at most (the string's own).
#include "foundation/strings.h"

#include "foundation/text_format.h"
#include "foundation/utf8.h"

namespace kv {
namespace {

constexpr int kShortBuffer = 512;

template <typename C, typename S>
int FormatIntoString(S& target, const C* format, va_list args) {
  C local[kShortBuffer];
  va_list first;
  va_copy(first, args);
  const FormatOutcome outcome = FormatUnits(local, kShortBuffer, format, first);
  va_end(first);
  if (outcome.length < 0) {
    target.clear();
    return -1;
  }
  if (!outcome.truncated || kShortBuffer >= kFormatLimit) {
    target.assign(local, static_cast<std::size_t>(outcome.length));
    return outcome.length;
  }
  target.assign(static_cast<std::size_t>(kFormatLimit), C(0));
  va_list second;
  va_copy(second, args);
  const FormatOutcome full = FormatUnits(target.data(), kFormatLimit, format, second);
  va_end(second);
  target.resize(static_cast<std::size_t>(full.length < 0 ? 0 : full.length));
  return full.length;
}

template <typename C>
bool HasPercent(const C* format) {
  for (; *format != C(0); ++format) {
    if (*format == C('%')) return true;
  }
  return false;
}

// Fields are separated by runs of the separator: "a,,b" has the fields a and
// b. Text before the first separator is field 0, even when it is empty.
template <typename C, typename S>
bool GetFieldOf(S& target, const C* text, int index, C separator) {
  target.clear();
  if (text == nullptr || index < 0) return false;
  const C* p = text;
  for (int i = 0; i < index; ++i) {
    while (*p != C(0) && *p != separator) ++p;
    if (*p == C(0)) return false;
    while (*p == separator && separator != C(0)) ++p;
  }
  const C* end = p;
  while (*end != C(0) && *end != separator) ++end;
  target.assign(p, static_cast<std::size_t>(end - p));
  return true;
}

}  // namespace

int StringW::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatV(format, args);
  va_end(args);
  return n;
}

int StringW::FormatV(const char16_t* format, va_list args) { return FormatIntoString(*this, format, args); }

StringW StringW::Printf(const char16_t* format, ...) {
  StringW s;
  if (format == nullptr) return s;
  if (!HasPercent(format)) {
    s.assign(format);
    return s;
  }
  va_list args;
  va_start(args, format);
  s.FormatV(format, args);
  va_end(args);
  return s;
}

bool StringW::GetField(const char16_t* text, int index, char16_t separator) {
  return GetFieldOf(*this, text, index, separator);
}

StringW StringW::FromUtf8(std::string_view utf8) { return StringW(Utf8ToUtf16(utf8)); }

std::string StringW::ToUtf8() const { return Utf16ToUtf8(*this); }

int StringA::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatV(format, args);
  va_end(args);
  return n;
}

int StringA::FormatV(const char* format, va_list args) { return FormatIntoString(*this, format, args); }

StringA StringA::Printf(const char* format, ...) {
  StringA s;
  if (format == nullptr) return s;
  if (!HasPercent(format)) {
    s.assign(format);
    return s;
  }
  va_list args;
  va_start(args, format);
  s.FormatV(format, args);
  va_end(args);
  return s;
}

bool StringA::GetField(const char* text, int index, char separator) {
  return GetFieldOf(*this, text, index, separator);
}

}  // namespace kv
