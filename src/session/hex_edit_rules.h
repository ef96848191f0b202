// The hexadecimal byte editor's rules: a text of digit pairs (each pair one
// byte, "??" the wildcard byte) with a caret between digits, and what each
// key and a paste make of it. The widget paints the state and turns its keys
// into these calls; nothing here knows a window.
//
// The text holds upper-case digits and "?" only, always whole pairs, so it is
// a valid hex pattern as it stands (or empty). The caret runs from 0 to the
// text's length: an even caret stands before a pair, an odd one between its
// two digits. The maximum length counts digits and is kept even. Typing a
// digit before a pair inserts a byte (the digit and "0") and puts the caret on
// its low digit; typing on the low digit replaces it and moves past the pair.
// Editing is by whole bytes: Backspace and Delete remove the pair the caret
// touches, so a half-typed byte never stays behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct HexEditState {
  std::u16string text;
  int caret = 0;

  friend bool operator==(const HexEditState&, const HexEditState&) = default;
};

enum class HexEditKey {
  kBackspace,
  kDelete,
  kHome,
  kEnd,
  kLeft,
  kRight,
};

// A typed character: a hexadecimal digit or "?"; false (state unchanged) for
// any other character or where the rules ignore it.
bool HexEditType(HexEditState& state, char16_t ch, int maxLength);
// An editing or moving key; false when it changed nothing.
bool HexEditPress(HexEditState& state, HexEditKey key);
// Pasted text inserted at the caret's pair (after it when the caret stands
// inside one): its items up to the first that is not a byte, spaces between
// items skipped, cut to the maximum length; the caret goes past the last
// byte inserted. False when nothing was inserted.
bool HexEditPaste(HexEditState& state, std::u16string_view text, int maxLength);
// The editor's text for a pattern (a history entry, the pattern box's text):
// its leading items as a paste would take them.
std::u16string HexEditTextOf(std::u16string_view pattern, int maxLength);

// The caret's x offset from the text's left edge: each pair takes two digit
// cells and two pixels more per digit; on the low digit the caret stands at
// the end of the high one.
int HexEditCaretX(int caret, int charWidth);
// The x offset of digit index (its left edge).
int HexEditDigitX(int index, int charWidth);
// The caret a click at x puts down (the nearest digit boundary).
int HexEditCaretAt(const HexEditState& state, int x, int charWidth);

}  // namespace kv
