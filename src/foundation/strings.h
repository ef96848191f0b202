// Wide and narrow strings of the program.
//
// All text shown to the user is UTF-16 (char16_t, never wchar_t, which is
// 32-bit here). StringW and StringA are the standard strings with
// printf-style formatting added. The formatter is our own: it understands the
// C conversions (d i u o x X c s p %, flags - + blank # 0, width, precision,
// '*', the length modifiers hh h l ll z j t L and I64) plus these rules:
//   in a wide format, %s takes const char16_t* and %hs / %S take const char*;
//   in a narrow format, %s takes const char* and %ls / %S take const char16_t*;
//   %c takes an int code unit. A null string pointer prints as "(null)".
// Formatted text is limited to kFormatLimit - 1 units; longer output is cut.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace kv {

constexpr int kFormatLimit = 16384;

template <typename C>
class TString : public std::basic_string<C> {
 public:
  using Base = std::basic_string<C>;
  using Base::Base;
  TString() = default;
  TString(const Base& s) : Base(s) {}
  TString(Base&& s) : Base(std::move(s)) {}
  virtual ~TString() = default;
  TString(const TString&) = default;
  TString(TString&&) noexcept = default;
  TString& operator=(const TString&) = default;
  TString& operator=(TString&&) noexcept = default;
  using Base::operator=;
};

class StringW : public TString<char16_t> {
 public:
  using TString::TString;
  StringW() = default;

  // Formats into this string; returns the unit count, or -1 on a bad format
  // (the string is then empty).
  int Format(const char16_t* format, ...);
  int FormatV(const char16_t* format, va_list args);

  // Formats when the format has a percent sign, otherwise copies it.
  static StringW Printf(const char16_t* format, ...);

  // The index-th field of text (from 0); a run of separators counts as one.
  // False, and an empty string, when text is null or has fewer fields.
  bool GetField(const char16_t* text, int index, char16_t separator);

  // UTF-8 conversions through the codec of utf8.h.
  static StringW FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
};

class StringA : public TString<char> {
 public:
  using TString::TString;
  StringA() = default;

  int Format(const char* format, ...);
  int FormatV(const char* format, va_list args);
  static StringA Printf(const char* format, ...);
  bool GetField(const char* text, int index, char separator);
};

// Low-level formatter shared by both string classes and by fixed buffers:
// writes at most capacity - 1 units and a terminator; returns the length
// written, or -1 on a bad format.
int FormatInto(char16_t* out, int capacity, const char16_t* format, va_list args);
int FormatInto(char* out, int capacity, const char* format, va_list args);

}  // namespace kv
