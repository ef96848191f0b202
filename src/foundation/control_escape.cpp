// Control characters and lone surrogates of outside text as escapes.
#include "foundation/control_escape.h"

#include "foundation/path_text.h"

namespace kv {

namespace {

constexpr bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the unit or pair at i that stays as it is; 0 when the unit at
// i needs an escape.
std::size_t PlainAt(std::u16string_view text, std::size_t i) {
  const char16_t unit = text[i];
  if (IsControlUnit(unit)) return 0;
  if (IsHigh(unit)) return i + 1 < text.size() && IsLow(text[i + 1]) ? 2 : 0;
  if (IsLow(unit)) return 0;  // a pair's low half is taken with its high half
  return 1;
}

void AppendHex(std::u16string& out, unsigned value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendEscape(std::u16string& out, char16_t unit) {
  switch (unit) {
    case u'\t': out += u"\\t"; return;
    case u'\n': out += u"\\n"; return;
    case u'\r': out += u"\\r"; return;
    default: break;
  }
  if (IsControlUnit(unit) || IsEscapedPathByte(unit)) {
    out += u"\\x";
    AppendHex(out, IsEscapedPathByte(unit) ? unit - 0xDC00u : unit, 2);
    return;
  }
  out += u"\\u";
  AppendHex(out, unit, 4);
}

}  // namespace

bool NeedsEscape(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = PlainAt(text, i);
    if (n == 0) return true;
    i += n;
  }
  return false;
}

std::u16string EscapeControls(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = PlainAt(text, i);
    if (n == 0) {
      AppendEscape(out, text[i]);
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool EscapeControlsIn(std::u16string& text) {
  if (!NeedsEscape(text)) return false;
  text = EscapeControls(text);
  return true;
}

}  // namespace kv
