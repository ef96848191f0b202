// The printf engine: a conversion parser, argument fetching by length
// modifier, and writers for integers, floating-point numbers, characters and
// strings. Narrow text is UTF-8: a narrow string in a wide format is decoded,
// a wide string in a narrow format is encoded (surrogate pairs joined).
// Integers follow the Microsoft sizes: l is 32 bits (long on Windows), ll,
// L, q, I64, j, z, t and I are 64 bits, I32 is 32 bits.
#include "foundation/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/utf8.h"

namespace kv {
namespace {

// Output into a fixed buffer; counts what it drops.
template <typename C>
class Sink {
 public:
  Sink(C* out, int capacity)
      : out_(out), capacity_(capacity), room_(out != nullptr && capacity > 0 ? capacity - 1 : 0) {}

  void Put(C c) {
    if (length_ < room_) out_[length_++] = c;
    else truncated_ = true;
  }
  void Fill(C c, int n) {
    if (n <= 0) return;
    const int take = std::min(n, room_ - length_);
    for (int i = 0; i < take; ++i) out_[length_ + i] = c;
    length_ += take;
    if (take < n) truncated_ = true;
  }
  void PutAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i) Put(static_cast<C>(static_cast<unsigned char>(s[i])));
  }
  // The buffer keeps one unit for this; a null or empty buffer gets nothing.
  void Terminate() {
    if (out_ != nullptr && capacity_ > 0) out_[length_] = C(0);
  }
  int length() const { return length_; }
  bool truncated() const { return truncated_; }

 private:
  C* out_;
  int capacity_;
  int room_;
  int length_ = 0;
  bool truncated_ = false;
};

enum class Length { kNone, kChar, kShort, kLong32, kLong64, kSize, kLongDouble, kWide };

struct ConversionSpec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Length length = Length::kNone;
  char conversion = 0;
};

// va_list is an array type on x86-64; keeping it in a struct lets helpers take
// it by reference without the decay rules of parameters.
struct Args {
  va_list ap;
};

constexpr int kMaxWidth = 1 << 24;  // beyond any buffer; keeps arithmetic in range

template <typename C>
bool IsDigit(C c) {
  return c >= C('0') && c <= C('9');
}

// Reads a decimal field, saturating instead of overflowing.
template <typename C>
int ReadNumber(const C*& p) {
  int value = 0;
  while (IsDigit(*p)) {
    value = std::min(kMaxWidth, value * 10 + static_cast<int>(*p - C('0')));
    ++p;
  }
  return value;
}

// Parses flags, width, precision and length after the '%'; leaves p on the
// conversion character. False when the format ends first.
template <typename C>
bool ParseConversion(const C*& p, ConversionSpec& piece, Args& args) {
  for (;; ++p) {
    const C c = *p;
    if (c == C('-')) piece.left = true;
    else if (c == C('+')) piece.plus = true;
    else if (c == C(' ')) piece.space = true;
    else if (c == C('#')) piece.alternate = true;
    else if (c == C('0')) piece.zero = true;
    else break;
  }
  if (*p == C('*')) {
    int w = va_arg(args.ap, int);
    if (w < 0) {
      piece.left = true;
      w = w == INT32_MIN ? kMaxWidth : -w;
    }
    piece.width = std::min(w, kMaxWidth);
    ++p;
  } else {
    piece.width = ReadNumber(p);
  }
  if (*p == C('.')) {
    ++p;
    if (*p == C('*')) {
      const int prec = va_arg(args.ap, int);
      piece.precision = prec < 0 ? -1 : std::min(prec, kMaxWidth);
      ++p;
    } else {
      piece.precision = ReadNumber(p);
    }
  }
  switch (*p) {
    case C('h'):
      ++p;
      if (*p == C('h')) {
        piece.length = Length::kChar;
        ++p;
      } else {
        piece.length = Length::kShort;
      }
      break;
    case C('l'):
      ++p;
      if (*p == C('l')) {
        piece.length = Length::kLong64;
        ++p;
      } else {
        piece.length = Length::kLong32;
      }
      break;
    case C('L'):
      piece.length = Length::kLongDouble;
      ++p;
      break;
    case C('q'):
      piece.length = Length::kLong64;
      ++p;
      break;
    case C('j'):
    case C('z'):
    case C('t'):
      piece.length = Length::kSize;
      ++p;
      break;
    case C('w'):
      piece.length = Length::kWide;
      ++p;
      break;
    case C('I'):
      ++p;
      if (p[0] == C('6') && p[1] == C('4')) {
        piece.length = Length::kLong64;
        p += 2;
      } else if (p[0] == C('3') && p[1] == C('2')) {
        piece.length = Length::kNone;
        p += 2;
      } else {
        piece.length = Length::kSize;
      }
      break;
    default:
      break;
  }
  if (*p == C(0)) return false;
  const auto conv = static_cast<std::uint32_t>(*p);
  piece.conversion = conv < 0x80 ? static_cast<char>(conv) : '\x7F';
  return true;
}

std::int64_t FetchSigned(const ConversionSpec& piece, Args& args) {
  switch (piece.length) {
    case Length::kChar:
      return static_cast<signed char>(va_arg(args.ap, int));
    case Length::kShort:
      return static_cast<short>(va_arg(args.ap, int));
    case Length::kLong64:
    case Length::kLongDouble:
      return va_arg(args.ap, long long);
    case Length::kSize:
      return static_cast<std::int64_t>(va_arg(args.ap, std::ptrdiff_t));
    default:
      return va_arg(args.ap, int);
  }
}

std::uint64_t FetchUnsigned(const ConversionSpec& piece, Args& args) {
  switch (piece.length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(args.ap, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(args.ap, unsigned));
    case Length::kLong64:
    case Length::kLongDouble:
      return va_arg(args.ap, unsigned long long);
    case Length::kSize:
      return static_cast<std::uint64_t>(va_arg(args.ap, std::size_t));
    default:
      return va_arg(args.ap, unsigned);
  }
}

// Writes prefix, zeros and digits of an integer inside the field width.
template <typename C>
void WriteInteger(Sink<C>& sink, const ConversionSpec& piece, std::uint64_t magnitude, bool negative, bool isSigned,
                  unsigned base, bool upper) {
  char digits[24];
  int count = 0;
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  if (magnitude != 0 || piece.precision != 0) {
    do {
      digits[count++] = alphabet[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
  }
  char prefix[2];
  int prefixLength = 0;
  if (isSigned) {
    if (negative) prefix[prefixLength++] = '-';
    else if (piece.plus) prefix[prefixLength++] = '+';
    else if (piece.space) prefix[prefixLength++] = ' ';
  }
  int zeros = std::max(0, piece.precision - count);
  if (piece.alternate) {
    if (base == 16 && count > 0 && !(count == 1 && digits[0] == '0')) {
      prefix[prefixLength++] = '0';
      prefix[prefixLength++] = upper ? 'X' : 'x';
    } else if (base == 8 && zeros == 0 && (count == 0 || digits[count - 1] != '0')) {
      zeros = 1;
    }
  }
  int total = prefixLength + zeros + count;
  int pad = std::max(0, piece.width - total);
  if (!piece.left && !(piece.zero && piece.precision < 0)) sink.Fill(C(' '), pad);
  sink.PutAscii(prefix, prefixLength);
  if (!piece.left && piece.zero && piece.precision < 0) sink.Fill(C('0'), pad);
  sink.Fill(C('0'), zeros);
  while (count > 0) sink.Put(static_cast<C>(digits[--count]));
  if (piece.left) sink.Fill(C(' '), pad);
}

// Floating point through std::to_chars, which follows printf in the C locale
// whatever locale the process has set.
template <typename C>
void WriteFloat(Sink<C>& sink, const ConversionSpec& piece, double value) {
  constexpr int kMaxPrecision = 700;
  char body[1100];
  const char conv = piece.conversion;
  const bool upper = conv == 'E' || conv == 'F' || conv == 'G' || conv == 'A';
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const bool finite = std::isfinite(value);
  int length = 0;
  if (!finite) {
    const char* word = std::isnan(value) ? "nan" : "inf";
    std::memcpy(body, word, 3);
    length = 3;
  } else {
    std::chars_format format;
    int precision = piece.precision < 0 ? 6 : std::min(piece.precision, kMaxPrecision);
    switch (conv) {
      case 'e':
      case 'E':
        format = std::chars_format::scientific;
        break;
      case 'g':
      case 'G':
        format = std::chars_format::general;
        break;
      case 'a':
      case 'A':
        format = std::chars_format::hex;
        break;
      default:
        format = std::chars_format::fixed;
        break;
    }
    int start = 0;
    if (format == std::chars_format::hex) {
      body[0] = '0';
      body[1] = 'x';
      start = 2;
    }
    std::to_chars_result r;
    if (format == std::chars_format::hex && piece.precision < 0)
      r = std::to_chars(body + start, body + sizeof(body), magnitude, format);
    else
      r = std::to_chars(body + start, body + sizeof(body), magnitude, format, precision);
    length = static_cast<int>(r.ptr - body);
    if (piece.alternate && std::memchr(body, '.', static_cast<std::size_t>(length)) == nullptr) {
      // '#' keeps the decimal point: insert it before an exponent, if any.
      char* exponent = static_cast<char*>(std::memchr(body, format == std::chars_format::hex ? 'p' : 'e',
                                                      static_cast<std::size_t>(length)));
      const int at = exponent != nullptr ? static_cast<int>(exponent - body) : length;
      std::memmove(body + at + 1, body + at, static_cast<std::size_t>(length - at));
      body[at] = '.';
      ++length;
    }
  }
  if (upper) {
    for (int i = 0; i < length; ++i) {
      if (body[i] >= 'a' && body[i] <= 'z') body[i] = static_cast<char>(body[i] - 'a' + 'A');
    }
  }
  char sign = 0;
  if (negative) sign = '-';
  else if (piece.plus) sign = '+';
  else if (piece.space) sign = ' ';
  const int total = length + (sign != 0 ? 1 : 0);
  const int pad = std::max(0, piece.width - total);
  const bool zeroPad = piece.zero && !piece.left && finite;
  if (!piece.left && !zeroPad) sink.Fill(C(' '), pad);
  if (sign != 0) sink.Put(C(sign));
  if (zeroPad) {
    // Zeros go after the sign and after a hexadecimal "0x".
    int skip = 0;
    if (length >= 2 && body[1] == (upper ? 'X' : 'x')) {
      sink.PutAscii(body, 2);
      skip = 2;
    }
    sink.Fill(C('0'), pad);
    sink.PutAscii(body + skip, length - skip);
  } else {
    sink.PutAscii(body, length);
  }
  if (piece.left) sink.Fill(C(' '), pad);
}

// Calls emit(units, n) for each group of output units that source text gives
// in the unit type C (one unit when the widths match; a UTF-8 sequence or a
// UTF-16 surrogate pair otherwise), until the text ends or emit says stop.
template <typename C, typename S, typename Emit>
void ForEachGroup(const S* s, Emit emit) {
  if constexpr (std::is_same_v<C, S>) {
    for (; *s != S(0); ++s) {
      if (!emit(s, 1)) return;
    }
  } else if constexpr (std::is_same_v<C, char16_t>) {
    while (*s != 0) {
      char32_t cp;
      s += Utf8NextCodePoint(s, SIZE_MAX, &cp);
      char16_t units[2];
      int n = 1;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        n = 2;
      } else {
        units[0] = static_cast<char16_t>(cp);
      }
      if (!emit(units, n)) return;
    }
  } else {
    while (*s != 0) {
      char32_t cp = *s++;
      if (cp >= 0xD800 && cp < 0xDC00 && *s >= 0xDC00 && *s < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*s - 0xDC00);
        ++s;
      }
      char bytes[4];
      if (!emit(bytes, EncodeCodePoint(cp, bytes))) return;
    }
  }
}

// A string inside its field: at most `precision` units, never a split group.
template <typename C, typename S>
void WriteString(Sink<C>& sink, const ConversionSpec& piece, const S* s) {
  static constexpr S kNull[] = {S('('), S('n'), S('u'), S('l'), S('l'), S(')'), S(0)};
  if (s == nullptr) s = kNull;
  const int limit = piece.precision < 0 ? INT32_MAX : piece.precision;
  int units = 0;
  ForEachGroup<C>(s, [&](const auto*, int n) {
    if (n > limit - units) return false;
    units += n;
    return true;
  });
  const int pad = std::max(0, piece.width - units);
  if (!piece.left) sink.Fill(C(' '), pad);
  int written = 0;
  ForEachGroup<C>(s, [&](const auto* group, int n) {
    if (written + n > units) return false;
    for (int i = 0; i < n; ++i) sink.Put(static_cast<C>(group[i]));
    written += n;
    return true;
  });
  if (piece.left) sink.Fill(C(' '), pad);
}

// %c takes an int code unit. In a narrow format a wide character (%lc, %C)
// is written in UTF-8.
template <typename C>
void WriteChar(Sink<C>& sink, const ConversionSpec& piece, unsigned value, bool wideArgument) {
  C units[4];
  int n = 1;
  if constexpr (std::is_same_v<C, char>) {
    if (wideArgument) {
      n = EncodeCodePoint(static_cast<char16_t>(value), units);
    } else {
      units[0] = static_cast<char>(value);
    }
  } else {
    units[0] = wideArgument ? static_cast<char16_t>(value) : static_cast<char16_t>(value & 0xFF);
  }
  const int pad = std::max(0, piece.width - n);
  if (!piece.left) sink.Fill(C(' '), pad);
  for (int i = 0; i < n; ++i) sink.Put(units[i]);
  if (piece.left) sink.Fill(C(' '), pad);
}

// Whether a %s/%c argument is wide text. The same rules as Microsoft's:
// in a wide format %s is wide and %hs/%S are narrow; in a narrow format %s
// is narrow and %ls/%ws/%S are wide; h, l and w win over the letter's case.
template <typename C>
bool WideArgument(const ConversionSpec& piece) {
  const bool upper = piece.conversion == 'S' || piece.conversion == 'C';
  if (piece.length == Length::kShort) return false;
  if (piece.length == Length::kLong32 || piece.length == Length::kWide) return true;
  return std::is_same_v<C, char16_t> ? !upper : upper;
}

template <typename C>
FormatOutcome Run(C* out, int capacity, const C* format, va_list source) {
  Sink<C> sink(out, capacity);
  if (format == nullptr) {
    if (out != nullptr && capacity > 0) out[0] = C(0);
    return {-1, false};
  }
  Args args;
  va_copy(args.ap, source);
  bool bad = false;
  for (const C* p = format; *p != C(0) && !bad; ++p) {
    if (*p != C('%')) {
      sink.Put(*p);
      continue;
    }
    ++p;
    ConversionSpec piece;
    if (!ParseConversion(p, piece, args)) {
      bad = true;
      break;
    }
    switch (piece.conversion) {
      case 'd':
      case 'i': {
        const std::int64_t v = FetchSigned(piece, args);
        const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        WriteInteger(sink, piece, magnitude, v < 0, true, 10, false);
        break;
      }
      case 'u':
        WriteInteger(sink, piece, FetchUnsigned(piece, args), false, false, 10, false);
        break;
      case 'o':
        WriteInteger(sink, piece, FetchUnsigned(piece, args), false, false, 8, false);
        break;
      case 'x':
      case 'X':
        WriteInteger(sink, piece, FetchUnsigned(piece, args), false, false, 16, piece.conversion == 'X');
        break;
      case 'p': {
        // Pointers print as Microsoft's do: 16 upper-case digits, no prefix.
        const auto v = reinterpret_cast<std::uintptr_t>(va_arg(args.ap, void*));
        ConversionSpec pointer = piece;
        pointer.precision = 2 * static_cast<int>(sizeof(void*));
        pointer.alternate = false;
        WriteInteger(sink, pointer, v, false, false, 16, true);
        break;
      }
      case 'c':
      case 'C':
        WriteChar(sink, piece, static_cast<unsigned>(va_arg(args.ap, int)), WideArgument<C>(piece));
        break;
      case 's':
      case 'S':
        if (WideArgument<C>(piece)) WriteString(sink, piece, va_arg(args.ap, const char16_t*));
        else WriteString(sink, piece, va_arg(args.ap, const char*));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        const double v = piece.length == Length::kLongDouble ? static_cast<double>(va_arg(args.ap, long double))
                                                            : va_arg(args.ap, double);
        WriteFloat(sink, piece, v);
        break;
      }
      case '%':
        sink.Put(C('%'));
        break;
      default:
        bad = true;
        break;
    }
  }
  va_end(args.ap);
  if (bad) {
    if (out != nullptr && capacity > 0) out[0] = C(0);
    return {-1, false};
  }
  sink.Terminate();
  return {sink.length(), sink.truncated()};
}

}  // namespace

FormatOutcome FormatUnits(char16_t* out, int capacity, const char16_t* format, va_list args) {
  return Run(out, capacity, format, args);
}

FormatOutcome FormatUnits(char* out, int capacity, const char* format, va_list args) {
  return Run(out, capacity, format, args);
}

int FormatInto(char16_t* out, int capacity, const char16_t* format, va_list args) {
  return Run(out, capacity, format, args).length;
}

int FormatInto(char* out, int capacity, const char* format, va_list args) {
  return Run(out, capacity, format, args).length;
}

}  // namespace kv
