// PathToText / TextToPath: file names as UTF-16 text without losing a byte.
//
// A Linux file name is a string of bytes that need not be UTF-8 (a name
// written by a Latin-1 system holds "é" as the single byte E9). The program
// keeps names as UTF-16 text, so every name is carried in a form that turns
// back into exactly the bytes it came from:
//   - valid UTF-8 becomes its characters (four-byte forms as surrogate pairs);
//   - every byte that is not part of valid UTF-8 becomes the lone surrogate
//     U+DC00 + byte (U+DC80..U+DCFF; bytes below 0x80 are always valid);
//   - the three-byte forms of surrogates (ED A0..BF xx) count as invalid, so
//     a lone surrogate in the text can only have come from an escaped byte.
// TextToPath writes a lone U+DC80..U+DCFF back as its byte and everything
// else as UTF-8 (any other lone surrogate in its three-byte form, as
// Utf16ToUtf8 does), so TextToPath(PathToText(b)) == b for every byte string b.
// EscapeControls (control_escape.h) shows an escaped byte as \xHH.
#pragma once

#include <string>
#include <string_view>

namespace kv {

std::u16string PathToText(std::string_view path);
std::string TextToPath(std::u16string_view text);

// True when the unit is a lone surrogate that stands for a byte of a name.
constexpr bool IsEscapedPathByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace kv
