// Wide and narrow strings of the program.
//
// All text shown to the user is UTF-16 (char16_t, never wchar_t, which is
// 32-bit here); narrow text is UTF-8. StringW and StringA are the standard
// strings with printf-style formatting added. The formatter is our own (see
// text_format.h) and never depends on the process locale:
//   conversions  d i u o x X c C s S p e E f F g G a A %   (%n is refused)
//   flags        - + blank # 0; width and precision as digits or '*'
//   lengths      hh h l ll L q j z t w I I32 I64, with Microsoft's sizes:
//                l and I32 are 32 bits (long is 32-bit on Windows), so
//                "%.8lX" takes a 32-bit value; ll, q, I64, L, j, z, t and I
//                are 64 bits. Use "%I64X" or "%llX" for 64-bit values.
//   text         in a wide format, %s takes const char16_t* and %hs / %S take
//                const char* (UTF-8, decoded); in a narrow format, %s takes
//                const char* and %ls / %ws / %S take const char16_t* (encoded
//                to UTF-8). Precision counts output units and never splits a
//                character. %c takes an int code unit. A null string pointer
//                prints as "(null)".
//   %p           16 upper-case hexadecimal digits, no prefix.
//   floats       printf's rules in the C locale; precision at most 700.
// An unknown conversion or a format that ends inside a conversion is a bad
// format. Formatted text is limited to kFormatLimit - 1 units; longer output
// is cut there.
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

  // Formats when the format has a percent sign, otherwise copies it (a null
  // format gives an empty string).
  static StringW Printf(const char16_t* format, ...);

  // The index-th field of text (from 0); a run of separators counts as one.
  // Text before the first separator is field 0, even when empty; a trailing
  // separator opens an empty last field. False, and an empty string, when
  // text is null, index is negative or the text has fewer fields.
  bool GetField(const char16_t* text, int index, char16_t separator);

  // Lossless UTF-8 conversions for system text (paths, arguments): the
  // Utf8ToUtf16 / Utf16ToUtf8 pair of utf8.h. The program's own 8-bit text
  // codec (three-byte forms only) is Utf8Decode / Utf8Encode there.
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
