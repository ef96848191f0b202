// UTF-16 to UTF-8 for names of the narrow instruction text.
#include "decode/text_utf8.h"

#include <cstdint>

namespace kv {
namespace {

// Substituted for any unpaired surrogate; it takes three UTF-8 bytes, so it only fits when three
// bytes of room remain.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Byte count from the code point's range: 0x41 gives 1, 0xE9 gives 2, 0x20AC gives 3, 0x1F600
// gives 4.
int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes exactly Utf8Length(c) bytes with no bounds check, so the caller must confirm the room
// first. The lead byte's high bits give the count, and each continuation byte carries 6 bits under
// a 10 prefix.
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

}  // namespace

int NameToUtf8(const char16_t* name, int maxUnits, char* out, int capacity) {
  int written = 0;
  // Ends at the first zero unit or after maxUnits units; i moves by one or two units per
  // character.
  for (int i = 0; i < maxUnits && name[i] != 0;) {
    char32_t c = name[i];
    int units = 1;
    if (IsHighSurrogate(c)) {
      if (i + 1 < maxUnits && IsLowSurrogate(name[i + 1])) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
        units = 2;
      } else if (i + 1 >= maxUnits && name[i + 1] != 0 && IsLowSurrogate(name[i + 1])) {
        break;  // the pair straddles the limit: cut before it
      } else {
        // Only the high unit is used up, so the unit after it is decoded on its own next time
        // round.
        c = kReplacement;
      }
    } else if (IsLowSurrogate(c)) {
      c = kReplacement;
    }
    const int length = Utf8Length(c);
    // Keeps one byte for the terminator. A character that does not fit ends the loop instead of
    // being skipped, so the output is always a prefix of the name.
    if (written + length > capacity - 1) break;
    PutUtf8(c, out + written);
    written += length;
    i += units;
  }
  out[written] = '\0';
  return written;
}

}  // namespace kv
