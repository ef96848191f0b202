// The two UTF-8 codecs of utf8.h. The program codec follows its bit rules
// literally; the system codec validates every sequence (no over-long forms, no
// code point above 0x10FFFF) and replaces each bad byte with U+FFFD.
#include "foundation/utf8.h"

#include <cstdint>

namespace kv {
namespace {

constexpr char16_t kQuestion = u'?';
constexpr char16_t kReplacement = 0xFFFD;

// A continuation byte has its top two bits 10; a zero byte never matches, which is what stops the
// terminated-text readers below.
inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

int Utf8Decode(const char* bytes, char16_t* out, int byteCount) {
  // A null input or a count of zero or below yields no units.
  if (bytes == nullptr || byteCount <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  int units = 0;
  int i = 0;
  while (i < byteCount) {
    const unsigned lead = p[i];
    char16_t unit;
    if (lead < 0x80) {
      unit = static_cast<char16_t>(lead);
      i += 1;
    } else if ((lead & 0xE0) == 0xC0 && i + 1 < byteCount && IsContinuation(p[i + 1])) {
      unit = static_cast<char16_t>(((lead << 6) & 0x7FF) | (p[i + 1] & 0x3F));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0 && i + 2 < byteCount && IsContinuation(p[i + 1]) &&
               IsContinuation(p[i + 2])) {
      // lead << 12 exceeds 16 bits and the cast drops the excess: E2 82 AC gives 0x2000 | 0x080 |
      // 0x2C = 0x20AC.
      unit = static_cast<char16_t>((lead << 12) | ((p[i + 1] << 6) & 0xFFF) | (p[i + 2] & 0x3F));
      i += 3;
    } else {
      // Only the lead is consumed, so each following continuation byte also becomes '?': a
      // four-byte sequence decodes to four '?' units.
      unit = kQuestion;
      i += 1;
    }
    if (out != nullptr) out[units] = unit;
    ++units;
  }
  return units;
}

int Utf8DecodeStep(const char* p, char16_t* unit) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  const unsigned lead = b[0];
  if (lead < 0x80) {
    *unit = static_cast<char16_t>(lead);
    return 1;
  }
  // Each continuation byte is checked before the next is read; a zero byte
  // is never a continuation, so the terminator stops the sequence.
  if ((lead & 0xE0) == 0xC0 && IsContinuation(b[1])) {
    *unit = static_cast<char16_t>(((lead << 6) & 0x7FF) | (b[1] & 0x3F));
    return 2;
  }
  if ((lead & 0xF0) == 0xE0 && IsContinuation(b[1]) && IsContinuation(b[2])) {
    *unit = static_cast<char16_t>((lead << 12) | ((b[1] << 6) & 0xFFF) | (b[2] & 0x3F));
    return 3;
  }
  *unit = kQuestion;
  return 1;
}

// Each unit is encoded by itself, so a surrogate pair becomes two three-byte sequences rather than
// one four-byte form.
int Utf8Encode(const char16_t* units, char* out, int unitCount) {
  if (units == nullptr || unitCount <= 0) return 0;
  int n = 0;
  for (int i = 0; i < unitCount; ++i) {
    const unsigned u = units[i];
    if (u < 0x80) {
      if (out != nullptr) out[n] = static_cast<char>(u);
      n += 1;
    } else if (u < 0x800) {
      if (out != nullptr) {
        out[n] = static_cast<char>(0xC0 | (u >> 6));
        out[n + 1] = static_cast<char>(0x80 | (u & 0x3F));
      }
      n += 2;
    } else {
      if (out != nullptr) {
        out[n] = static_cast<char>(0xE0 | (u >> 12));
        out[n + 1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[n + 2] = static_cast<char>(0x80 | (u & 0x3F));
      }
      n += 3;
    }
  }
  return n;
}

int EncodeCodePoint(char32_t cp, char* out) {
  // Surrogate values are not replaced here, so an unpaired surrogate gets its three-byte form.
  if (cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  // The four-byte form for 0x10000 to 0x10FFFF: 0x1F600 gives F0 9F 98 80.
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

int Utf8NextCodePoint(const char* p, std::size_t avail, char32_t* cp) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  const unsigned lead = b[0];
  int extra;
  char32_t value;
  // minimum rejects over-long forms: C0 80 builds 0, below 0x80, so it yields U+FFFD and consumes
  // one byte.
  char32_t minimum;
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    *cp = kReplacement;
    return 1;
  }
  for (int k = 1; k <= extra; ++k) {
    // The bound is checked before the byte is read; a zero byte is never a
    // continuation, so terminated text stops here.
    if (static_cast<std::size_t>(k) >= avail || !IsContinuation(b[k])) {
      *cp = kReplacement;
      return 1;
    }
    value = (value << 6) | (b[k] & 0x3F);
  }
  // Values above 0x10FFFF, such as F4 90 80 80 giving 0x110000, are replaced too; encoded
  // surrogates pass, so the three-byte form written for an unpaired surrogate decodes back to it.
  if (value < minimum || value > 0x10FFFF) {
    *cp = kReplacement;
    return 1;
  }
  *cp = value;
  return extra + 1;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string result;
  // At most one unit per byte is produced, since only four-byte sequences give two units, so this
  // reserve is never exceeded.
  result.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp;
    i += static_cast<std::size_t>(Utf8NextCodePoint(utf8.data() + i, utf8.size() - i, &cp));
    // Splits into a surrogate pair: 0x1F600 - 0x10000 = 0xF600 gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(cp));
    }
  }
  return result;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string result;
  result.reserve(utf16.size());
  char buffer[4];
  const std::size_t n = utf16.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = utf16[i];
    // Only a high surrogate directly followed by a low one is combined; any other surrogate stays
    // as its own code point.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    result.append(buffer, static_cast<std::size_t>(EncodeCodePoint(cp, buffer)));
  }
  return result;
}

}  // namespace kv
