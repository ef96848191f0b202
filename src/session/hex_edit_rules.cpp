/*
 * Implements the byte editor's key, paste and click rules over a HexEditState; the editing entries
 * first clamp the caret into the text. Room is counted in whole digit pairs, and outside text is
 * taken pair by pair until something that is not a byte. Insertions land on a pair boundary,
 * except for a digit typed on a low half, which overwrites it. The pixel helpers map carets and
 * digits to x offsets, and a click picks the nearest caret.
 */
#include "session/hex_edit_rules.h"

#include <algorithm>
#include <cstdlib>

namespace kv {
namespace {

bool IsHexDigit(char16_t ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

char16_t Upper(char16_t ch) { return ch >= u'a' && ch <= u'f' ? static_cast<char16_t>(ch - u'a' + u'A') : ch; }

bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; }

// Whole pairs only: an odd maximum would leave room for half a byte.
std::size_t Room(const std::u16string& text, int maxLength) {
  // Example: maxLength 7 gives a limit of 6, so a text of 4 digits leaves room 2, enough for one
  // more byte.
  const std::size_t limit = static_cast<std::size_t>(std::max(maxLength, 0)) & ~std::size_t{1};
  return text.size() >= limit ? 0 : limit - text.size();
}

// A caret set from outside kept inside the text.
void Clamp(HexEditState& state) {
  state.caret = std::clamp(state.caret, 0, static_cast<int>(state.text.size()));
}

// The pairs of text's leading byte items, up to room digits.
std::u16string LeadingPairs(std::u16string_view text, std::size_t room) {
  std::u16string pairs;
  std::size_t i = 0;
  while (pairs.size() + 2 <= room) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    // A lone trailing digit is dropped, since only complete pairs are taken.
    if (i + 1 >= text.size()) break;
    const char16_t high = text[i];
    const char16_t low = text[i + 1];
    if (high == u'?' && low == u'?') {
      pairs += u"??";
    } else if (IsHexDigit(high) && IsHexDigit(low)) {
      pairs += Upper(high);
      pairs += Upper(low);
    } else {
      // A mixed pair such as "?A", or any non-hex character, ends the scan.
      break;
    }
    i += 2;
  }
  return pairs;
}

}  // namespace

bool HexEditType(HexEditState& state, char16_t ch, int maxLength) {
  Clamp(state);
  const auto at = static_cast<std::size_t>(state.caret);
  const bool pairStart = (state.caret & 1) == 0;
  if (ch == u'?') {
    // A wildcard can only start a byte; on a low digit it is ignored.
    if (!pairStart || Room(state.text, maxLength) < 2) return false;
    state.text.insert(at, u"??");
    state.caret += 2;
    return true;
  }
  if (!IsHexDigit(ch)) return false;
  if (pairStart) {
    if (Room(state.text, maxLength) < 2) return false;
    state.text.insert(at, 1, Upper(ch));
    // Example: typing 'a' at caret 2 in "12" gives "12A0" with the caret at 3, on the placeholder
    // low digit.
    state.text.insert(at + 1, 1, u'0');
    state.caret += 1;
    return true;
  }
  // The wildcard byte has no low digit to replace.
  if (at >= state.text.size() || state.text[at - 1] == u'?') return false;
  state.text[at] = Upper(ch);
  state.caret += 1;
  return true;
}

bool HexEditPress(HexEditState& state, HexEditKey key) {
  Clamp(state);
  const HexEditState before = state;
  const int size = static_cast<int>(state.text.size());
  // The caret is rounded down to its pair's start: caret 3 gives 2.
  const int pairStart = state.caret & ~1;
  switch (key) {
    case HexEditKey::kBackspace:
      // Before a pair: the byte to the left; inside one: that byte.
      if (state.caret == pairStart) {
        if (pairStart == 0) return false;
        state.text.erase(static_cast<std::size_t>(pairStart - 2), 2);
        state.caret = pairStart - 2;
      } else {
        state.text.erase(static_cast<std::size_t>(pairStart), 2);
        state.caret = pairStart;
      }
      break;
    case HexEditKey::kDelete:
      if (pairStart >= size) return false;
      state.text.erase(static_cast<std::size_t>(pairStart), 2);
      state.caret = pairStart;
      break;
    case HexEditKey::kHome: state.caret = 0; break;
    case HexEditKey::kEnd: state.caret = size; break;
    case HexEditKey::kLeft: state.caret = std::max(state.caret - 1, 0); break;
    case HexEditKey::kRight: state.caret = std::min(state.caret + 1, size); break;
  }
  // Comparing with the copy taken first also reports moves, so Left at caret 0 returns false.
  return !(state == before);
}

bool HexEditPaste(HexEditState& state, std::u16string_view text, int maxLength) {
  Clamp(state);
  const std::u16string pairs = LeadingPairs(text, Room(state.text, maxLength));
  if (pairs.empty()) return false;
  // Inside a pair the paste goes after it, so no byte is split.
  const int at = (state.caret + 1) & ~1;
  state.text.insert(static_cast<std::size_t>(at), pairs);
  state.caret = at + static_cast<int>(pairs.size());
  return true;
}

std::u16string HexEditTextOf(std::u16string_view pattern, int maxLength) {
  return LeadingPairs(pattern, static_cast<std::size_t>(std::max(maxLength, 0)) & ~std::size_t{1});
}

int HexEditCaretX(int caret, int charWidth) {
  // Example with charWidth 8: each pair spans 20 pixels, so caret 2 is at 20 and caret 3 at 27.
  const int x = (caret / 2) * (charWidth + 2) * 2;
  return (caret & 1) != 0 ? x + charWidth - 1 : x;
}

int HexEditDigitX(int index, int charWidth) {
  const int x = (index / 2) * (charWidth + 2) * 2;
  // An odd index's digit starts right at the end of the high digit: index 3 is at 28 for width 8.
  return (index & 1) != 0 ? x + charWidth : x;
}

int HexEditCaretAt(const HexEditState& state, int x, int charWidth) {
  int best = 0;
  // Ties keep the lower caret, since only a strictly smaller distance replaces best.
  for (int caret = 1; caret <= static_cast<int>(state.text.size()); ++caret) {
    if (std::abs(HexEditCaretX(caret, charWidth) - x) < std::abs(HexEditCaretX(best, charWidth) - x)) best = caret;
  }
  return best;
}

}  // namespace kv
