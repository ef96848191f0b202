/*
 * Tests the conversions between the two single-byte code pages and UTF-16, in their per-unit,
 * buffer and string forms. ReferenceUnit asks the C library's iconv for an independent mapping of
 * one byte. The first test compares the tables with it wherever iconv knows the byte, and a
 * separate test covers the bytes it leaves unmapped. Further tests check that every byte survives
 * a round trip, that units a page cannot encode become '?', how surrogates are counted, and a few
 * entries of kOemToAnsi.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

namespace kv {
namespace {

// The C library's converter as an independent reference: the code unit of
// one byte, or -1 when it has no mapping for it.
int ReferenceUnit(const char* charset, std::uint8_t byte) {
  // A converter is opened for each byte; the result -2 tells the caller that the charset is not
  // installed, which is kept apart from -1 for a byte with no mapping.
  iconv_t converter = iconv_open("UTF-16LE", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_pointer = in;
  char* out_pointer = out;
  std::size_t in_left = 1, out_left = sizeof out;
  // A successful one-byte conversion writes exactly two bytes, one UTF-16 code unit; anything
  // else, including a failed call, counts as unmapped.
  const std::size_t result = iconv(converter, &in_pointer, &in_left, &out_pointer, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || sizeof out - out_left != 2) return -1;
  // The output is little-endian, so the first byte is the low half: output bytes 0x34 then 0x12
  // give 0x1234.
  return static_cast<std::uint8_t>(out[0]) | (static_cast<std::uint8_t>(out[1]) << 8);
}

TEST(CodePage, TablesMatchTheCLibraryConverter) {
  struct Page {
    CodePage page;
    const char* charset;
  };
  for (const Page& page : {Page{CodePage::kAnsi, "WINDOWS-1252"}, Page{CodePage::kOem, "IBM437"}}) {
    int compared = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const int reference = ReferenceUnit(page.charset, static_cast<std::uint8_t>(byte));
      // GTEST_SKIP ends the whole test at this point, so a missing converter skips what remains
      // instead of failing it.
      if (reference == -2) GTEST_SKIP() << "no " << page.charset << " converter installed";
      if (reference == -1) continue;  // checked below: the bytes Windows defines itself
      EXPECT_EQ(CodePageToUnit(page.page, static_cast<std::uint8_t>(byte)), reference)
          << page.charset << " byte " << byte;
      ++compared;
    }
    // At least 251 of the 256 bytes must be compared, so iconv may leave at most five unmapped, as
    // many as the next test lists for the ANSI page.
    EXPECT_GE(compared, 251) << page.charset;
  }
}

TEST(CodePage, AnsiUndefinedBytesMapLikeWindows) {
  // Each of these bytes maps to the code unit of the same value, and that unit maps back to the
  // byte.
  for (std::uint8_t byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(CodePageToUnit(CodePage::kAnsi, byte), byte);
    EXPECT_EQ(UnitToCodePage(CodePage::kAnsi, byte), byte);
  }
}

TEST(CodePage, EveryByteRoundTripsAndForeignUnitsBecomeQuestionMarks) {
  for (CodePage page : {CodePage::kAnsi, CodePage::kOem}) {
    // Every byte comes back to itself, so no two bytes of one page share a code unit.
    for (int byte = 0; byte < 256; ++byte)
      EXPECT_EQ(UnitToCodePage(page, CodePageToUnit(page, static_cast<std::uint8_t>(byte))), byte);
  }
  struct Row {
    CodePage page;
    char16_t unit;
    std::uint8_t byte;
  };
  // Each row is a unit and the byte expected for it; '?' marks a unit the page cannot encode, such
  // as U+0080 in the ANSI page, whose byte 0x80 stands for another unit.
  const Row rows[] = {
      {CodePage::kAnsi, u'\u20AC', 0x80}, {CodePage::kAnsi, u'\u0080', '?'},  // 0x80 is the euro sign
      {CodePage::kAnsi, u'\u0410', '?'},  {CodePage::kAnsi, u'\u2591', '?'},
      {CodePage::kAnsi, u'\uFFFF', '?'},  {CodePage::kOem, u'\u2591', 0xB0},
      {CodePage::kOem, u'\u00A0', 0xFF},  {CodePage::kOem, u'\u20AC', '?'},
      {CodePage::kOem, u'\u00FF', 0x98},  {CodePage::kOem, u'\u007F', 0x7F},
  };
  for (const Row& row : rows)
    EXPECT_EQ(UnitToCodePage(row.page, row.unit), row.byte) << std::hex << int(row.unit);
}

TEST(CodePage, BufferFormsAndSurrogates) {
  const std::uint8_t bytes[] = {'A', 0x80, 0x00, 0xE9};
  char16_t units[4];
  // The buffer forms convert exactly the given count, so the 0x00 in the middle is converted like
  // any other byte and does not end the input.
  CodePageToUtf16(CodePage::kAnsi, bytes, 4, units);
  EXPECT_EQ(std::u16string(units, 4), std::u16string(u"A\u20AC\0\u00E9", 4));
  CodePageToUtf16(CodePage::kOem, bytes, 4, units);
  EXPECT_EQ(std::u16string(units, 4), std::u16string(u"A\u00C7\0\u0398", 4));

  // A pair is one character and one '?'; a lone surrogate is one '?' too.
  const std::u16string text = u"a\U0001F600b\xD800" u"c\xDC00";
  // text holds seven units: 'a', a surrogate pair, 'b', a lone high surrogate, 'c' and a lone low
  // surrogate; the pair and each lone surrogate give one '?' apiece, so six bytes are written.
  std::uint8_t out[16];
  const std::size_t written = Utf16ToCodePage(CodePage::kAnsi, text.data(), text.size(), out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), written), "a?b?c?");

  // The string forms take and return whole strings, here three OEM box-drawing bytes and their
  // three units.
  EXPECT_EQ(CodePageToUtf16(CodePage::kOem, "\xC9\xCD\xBB"), u"\u2554\u2550\u2557");
  EXPECT_EQ(Utf16ToCodePage(CodePage::kOem, u"\u2554\u2550\u2557"), "\xC9\xCD\xBB");
  EXPECT_EQ(Utf16ToCodePage(CodePage::kAnsi, u""), "");
}

TEST(CodePage, OemToAnsiKeepsCharactersAndMarksTheRest) {
  // kOemToAnsi is indexed by an OEM byte and gives the ANSI byte of the same character, or '?'
  // when the ANSI page has none.
  EXPECT_EQ(kOemToAnsi['A'], 'A');
  EXPECT_EQ(kOemToAnsi[0x82], 0xE9);  // e acute
  EXPECT_EQ(kOemToAnsi[0x9F], 0x83);  // f with hook
  EXPECT_EQ(kOemToAnsi[0xC9], '?');   // box drawing
  EXPECT_EQ(kOemToAnsi[0xE1], 0xDF);  // sharp s
}

}  // namespace
}  // namespace kv
