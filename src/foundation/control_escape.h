// EscapeControls: text that came from a file, made safe to show.
//
// Names, section titles, comments and log lines may carry any unit a file
// holds. Written raw, a control character does what the terminal or the
// widget makes of it (ESC sequences clear a screen or retitle a window, a tab
// or a line feed breaks the columns of a table), so every front end shows
// such text through this one function:
//   - C0 controls, DEL and the C1 controls (U+0080..U+009F, which terminals
//     also obey) become \t, \n, \r or \xHH;
//   - a lone surrogate U+DC80..U+DCFF (a byte of a file name that is not
//     UTF-8, path_text.h) becomes \xHH of that byte; any other lone surrogate
//     becomes \uHHHH; surrogate pairs stay;
//   - everything else, the backslash included, stays as it is, so text
//     without controls is shown unchanged.
// The result is for display only: it is not meant to be read back.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// True when unit needs an escape by itself (pairs are checked by the caller).
constexpr bool IsControlUnit(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// True when EscapeControls would change text.
bool NeedsEscape(std::u16string_view text);
std::u16string EscapeControls(std::u16string_view text);
// In place; returns whether anything changed.
bool EscapeControlsIn(std::u16string& text);

}  // namespace kv
