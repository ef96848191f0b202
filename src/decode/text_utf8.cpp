// UTF-16 to UTF-8 for names, UTF-8 to UTF-16 for the finished line. The
// decoder accepts only shortest forms of scalar values (no surrogates, no
// values above 10FFFF); anything else falls back to one unit per byte.
#include "decode/text_utf8.h"

#include <cstdint>

namespace kv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void PutUtf8(char32_t c, char* out) {
  switch (Utf8Length(c)) {
    case 1:
      out[0] = static_cast<char>(c);
      break;
    case 2:
      out[0] = static_cast<char>(0xC0 | (c >> 6));
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = static_cast<char>(0xE0 | (c >> 12));
      out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = static_cast<char>(0xF0 | (c >> 18));
      out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (c & 0x3F));
      break;
  }
}

// Decodes one sequence at text; returns its byte count, or 0 when the bytes
// there are not a valid shortest-form sequence.
int DecodeSequence(const unsigned char* text, char32_t* value) {
  const unsigned char lead = text[0];
  int count;
  char32_t c;
  if (lead < 0x80) {
    *value = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // The terminator is not a continuation byte, so this never reads past it.
  for (int i = 1; i < count; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (text[i] & 0x3F);
  }
  if (Utf8Length(c) != count || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  *value = c;
  return count;
}

}  // namespace

int NameToUtf8(const char16_t* name, int maxUnits, char* out, int capacity) {
  int written = 0;
  for (int i = 0; i < maxUnits && name[i] != 0;) {
    char32_t c = name[i];
    int units = 1;
    if (IsHighSurrogate(c)) {
      if (i + 1 < maxUnits && IsLowSurrogate(name[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
        units = 2;
      } else if (i + 1 >= maxUnits && name[i + 1] != 0 && IsLowSurrogate(name[i + 1])) {
        break;  // the pair straddles the limit: cut before it
      } else {
        c = kReplacement;
      }
    } else if (IsLowSurrogate(c)) {
      c = kReplacement;
    }
    const int length = Utf8Length(c);
    if (written + length > capacity - 1) break;
    PutUtf8(c, out + written);
    written += length;
    i += units;
  }
  out[written] = '\0';
  return written;
}

int WidenUtf8(const char* text, char16_t* out, int capacity) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int written = 0;
  while (*p != 0) {
    char32_t c;
    int count = DecodeSequence(p, &c);
    if (count == 0) {
      c = *p;
      count = 1;
    }
    const int units = c >= 0x10000 ? 2 : 1;
    if (written + units > capacity - 1) break;
    if (units == 2) {
      out[written++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(c);
    }
    p += count;
  }
  out[written] = 0;
  return written;
}

}  // namespace kv
