/*
 * Converts between UTF-16 and the two 8-bit pages. Bytes go to units through a direct 256-entry
 * table. Units go back to bytes through a binary search of the sorted back table, except ASCII,
 * which is copied as is. The string forms size a buffer and hand it to the buffer forms.
 */
#include "platform/codepage.h"

namespace kv {
namespace {

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void CodePageToUtf16(CodePage page, const std::uint8_t* source, std::size_t count, char16_t* destination) {
  const codepage_detail::Table& table = page == CodePage::kAnsi ? kAnsiToUnit : kOemToUnit;
  for (std::size_t i = 0; i < count; ++i) destination[i] = table[source[i]];
}

std::size_t Utf16ToCodePage(CodePage page, const char16_t* source, std::size_t count,
                            std::uint8_t* destination) {
  const codepage_detail::BackTable& back = page == CodePage::kAnsi ? kUnitToAnsi : kUnitToOem;
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = source[i];
    // Units below 0x80 are the same byte in both pages, so the search is skipped.
    if (unit < 0x80) {
      destination[written++] = static_cast<std::uint8_t>(unit);
      continue;
    }
    // A valid pair is one character, so the low unit is skipped and the high unit alone yields the
    // byte. A lone surrogate still gives one byte of its own.
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(source[i + 1])) ++i;
    destination[written++] = codepage_detail::LookUp(back, unit);
  }
  return written;
}

std::u16string CodePageToUtf16(CodePage page, std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  CodePageToUtf16(page, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), text.data());
  return text;
}

// Sized for one byte per unit, the most possible, then shrunk to the count written. For example, a
// surrogate pair plus "A" is 3 units and ends as 2 bytes.
std::string Utf16ToCodePage(CodePage page, std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  bytes.resize(Utf16ToCodePage(page, text.data(), text.size(), reinterpret_cast<std::uint8_t*>(bytes.data())));
  return bytes;
}

}  // namespace kv
