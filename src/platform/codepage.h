// The two 8-bit code pages of the program: Windows-1252 ("ANSI") and CP437
// ("OEM"), to and from UTF-16.
//
// Each page is a constexpr table of 256 code units. Bytes below 0x80 are
// ASCII in both pages; CP437's bytes below 0x20 and 0x7F are the control
// characters, not the glyphs, as Windows converts them by default. The five
// bytes that Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) map to the C1
// controls of the same value, as Windows maps them. The way back is exact: a
// unit that the page cannot show becomes '?' (no best-fit substitutes), and a
// surrogate pair, one character, becomes one '?'.
//
// The buffer forms write into memory the caller owns and never allocate; the
// string forms are for convenience.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class CodePage : std::uint8_t {
  kAnsi,  // Windows-1252
  kOem,   // CP437
};

namespace codepage_detail {

using UpperHalf = std::array<char16_t, 128>;

inline constexpr UpperHalf kAnsiUpper = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

inline constexpr UpperHalf kOemUpper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

using Table = std::array<char16_t, 256>;

constexpr Table MakeTable(const UpperHalf& upper) {
  Table table{};
  for (int i = 0; i < 128; ++i) table[i] = static_cast<char16_t>(i);
  for (int i = 0; i < 128; ++i) table[128 + i] = upper[i];
  return table;
}

// The way back for units from 0x80 on: pairs sorted by unit.
struct Back {
  char16_t unit;
  std::uint8_t byte;
};
using BackTable = std::array<Back, 128>;

constexpr BackTable MakeBack(const UpperHalf& upper) {
  BackTable back{};
  for (int i = 0; i < 128; ++i) back[i] = Back{upper[i], static_cast<std::uint8_t>(128 + i)};
  for (int i = 1; i < 128; ++i) {
    const Back moving = back[i];
    int j = i;
    for (; j > 0 && back[j - 1].unit > moving.unit; --j) back[j] = back[j - 1];
    back[j] = moving;
  }
  return back;
}

constexpr std::uint8_t LookUp(const BackTable& back, char16_t unit) {
  if (unit < 0x80) return static_cast<std::uint8_t>(unit);
  std::size_t low = 0, high = back.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (back[middle].unit < unit) low = middle + 1;
    else high = middle;
  }
  return low < back.size() && back[low].unit == unit ? back[low].byte : std::uint8_t{'?'};
}

}  // namespace codepage_detail

inline constexpr codepage_detail::Table kAnsiToUnit = codepage_detail::MakeTable(codepage_detail::kAnsiUpper);
inline constexpr codepage_detail::Table kOemToUnit = codepage_detail::MakeTable(codepage_detail::kOemUpper);
inline constexpr codepage_detail::BackTable kUnitToAnsi = codepage_detail::MakeBack(codepage_detail::kAnsiUpper);
inline constexpr codepage_detail::BackTable kUnitToOem = codepage_detail::MakeBack(codepage_detail::kOemUpper);

static_assert(kAnsiToUnit[0x80] == 0x20AC && kAnsiToUnit[0x9F] == 0x0178 && kAnsiToUnit[0xFF] == 0xFF);
static_assert(kOemToUnit[0xB0] == 0x2591 && kOemToUnit[0xFF] == 0x00A0);

constexpr char16_t CodePageToUnit(CodePage page, std::uint8_t byte) {
  return page == CodePage::kAnsi ? kAnsiToUnit[byte] : kOemToUnit[byte];
}

// The byte of one unit, '?' when the page has none (surrogates included).
constexpr std::uint8_t UnitToCodePage(CodePage page, char16_t unit) {
  return codepage_detail::LookUp(page == CodePage::kAnsi ? kUnitToAnsi : kUnitToOem, unit);
}

// An OEM byte as the ANSI byte of the same character, '?' when ANSI has none
// (the box-drawing and Greek characters of CP437).
inline constexpr std::array<std::uint8_t, 256> kOemToAnsi = [] {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = UnitToCodePage(CodePage::kAnsi, kOemToUnit[i]);
  return table;
}();

static_assert(kOemToAnsi[0x81] == 0xFC && kOemToAnsi[0xB0] == '?');

// count bytes to count units at destination.
void CodePageToUtf16(CodePage page, const std::uint8_t* source, std::size_t count, char16_t* destination);
// count units to at most count bytes at destination; returns the bytes
// written (fewer than count when the text holds surrogate pairs).
std::size_t Utf16ToCodePage(CodePage page, const char16_t* source, std::size_t count,
                            std::uint8_t* destination);

std::u16string CodePageToUtf16(CodePage page, std::string_view bytes);
std::string Utf16ToCodePage(CodePage page, std::u16string_view text);

}  // namespace kv
