// File names as text (invalid UTF-8 bytes carried as lone surrogates) and the
// escaping of control characters in text from files: table cases, then a
// random round trip of byte strings made of the bytes that matter.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/control_escape.h"
#include "foundation/path_text.h"
#include "foundation/utf8.h"

namespace kv {
namespace {

// One path row: a name for the trace, the raw file-name bytes, and the text they must read as.
// Each row is checked in both directions.
struct PathCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

TEST(PathText, CasesAndTheirWayBack) {
  // Bytes that do not form valid UTF-8 become U+DC00 plus the byte's value (0xE9 becomes U+DCE9),
  // one unit per byte, so TextToPath can give the same bytes back. Over-long forms, encoded
  // surrogates and cut forms are all taken byte by byte this way.
  const PathCase cases[] = {
      {"ascii", "/tmp/a.out", u"/tmp/a.out"},
      {"utf-8 e-acute", "/tmp/caf\xC3\xA9", u"/tmp/caf\u00E9"},
      {"latin-1 e-acute", "/tmp/caf\xE9", u"/tmp/caf\xDCE9"},
      {"four-byte form as a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"pair whose low half looks like an escape", "\xF0\x90\x82\x80", u"\U00010080"},
      {"stray continuation", "a\x80" "b", u"a\xDC80" "b"},
      {"cut three-byte form", "x\xE2\x82", u"x\xDCE2\xDC82"},
      {"over-long form", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded surrogate is not taken", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
      {"byte FF", "\xFF", u"\xDCFF"},
      {"real U+FFFD stays one character", "\xEF\xBF\xBD", u"\uFFFD"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathToText(c.bytes), c.text);
    EXPECT_EQ(TextToPath(c.text), c.bytes);
  }
}

TEST(PathText, AnyByteStringSurvivesTheRoundTrip) {
  // Bytes that start, continue or break UTF-8 forms, with plain letters between.
  const unsigned char pool[] = {'a', '/', 0x7F, 0x80, 0xBF, 0xC0, 0xC3, 0xA9, 0xDF, 0xE0, 0xE2, 0x82,
                                0xAC, 0xED, 0xA0, 0xB3, 0xEF, 0xBD, 0xF0, 0x9F, 0x98, 0xF4, 0xF8, 0xFF};
  // The fixed seed makes a failing round repeatable. Lengths run from 0 to 11 bytes, drawn from
  // the pool above.
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 12, '\0');
    for (char& b : bytes) b = static_cast<char>(pool[random() % sizeof pool]);
    const std::u16string text = PathToText(bytes);
    // The round trip must be exact for every byte string, valid UTF-8 or not.
    ASSERT_EQ(TextToPath(text), bytes) << "round " << round;
    // Valid UTF-8 reads as the system codec reads it.
    const std::u16string system = Utf8ToUtf16(bytes);
    // A row is compared with the system codec only when its decoding has no U+FFFD and no
    // surrogate unit at all. Rows with four-byte forms, or with a real U+FFFD in the input, are
    // therefore left out as well, since the check cannot tell those units from the ones the codec
    // makes for bad bytes.
    bool plain = true;
    for (const char16_t u : system) plain = plain && u != 0xFFFD && (u < 0xD800 || u > 0xDFFF);
    if (plain) {
      EXPECT_EQ(text, system) << "round " << round;
    }
  }
}

TEST(PathText, TextNotMadeFromAPathStillGivesBytes) {
  // A lone high surrogate and a lone low one outside the byte range keep the
  // three-byte forms of the system codec.
  EXPECT_EQ(TextToPath(u"a\xD800" "b"), Utf16ToUtf8(u"a\xD800" "b"));
  EXPECT_EQ(TextToPath(u"\xDC10"), Utf16ToUtf8(u"\xDC10"));
}

struct EscapeCase {
  const char* name;
  std::u16string text;
  std::u16string shown;
};

TEST(ControlEscape, Cases) {
  const EscapeCase cases[] = {
      {"plain text stays", u"main.text", u"main.text"},
      {"backslash stays", u"C:\\x", u"C:\\x"},
      {"ESC sequence", u"\x1B[2J.text", u"\\x1B[2J.text"},
      {"tab, line feed, carriage return", u"a\tb\nc\rd", u"a\\tb\\nc\\rd"},
      {"NUL and BEL", std::u16string(u"a\0b\a", 4), u"a\\x00b\\x07"},
      {"DEL", u"\x7F", u"\\x7F"},
      {"C1 CSI", u"\x9B" "31m", u"\\x9B" "31m"},
      {"NBSP stays", u"\u00A0", u"\u00A0"},
      {"byte of a file name", u"caf\xDCE9", u"caf\\xE9"},
      {"lone high surrogate", u"\xD800" "x", u"\\uD800x"},
      {"lone low surrogate outside the byte range", u"\xDC10", u"\\uDC10"},
      {"pair stays", u"\U0001F600", u"\U0001F600"},
      {"high surrogate at the end", u"a\xDBFF", u"a\\uDBFF"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeControls(c.text), c.shown);
    // NeedsEscape must be true exactly when escaping changes the text. EscapeControlsIn returns
    // that same flag while rewriting its argument to the escaped form.
    EXPECT_EQ(NeedsEscape(c.text), c.text != c.shown);
    std::u16string in_place = c.text;
    EXPECT_EQ(EscapeControlsIn(in_place), c.text != c.shown);
    EXPECT_EQ(in_place, c.shown);
  }
}

TEST(ControlEscape, NoUnitOfTheResultIsAControlOrALoneSurrogate) {
  std::mt19937 random(9);
  for (int round = 0; round < 5000; ++round) {
    std::u16string text(random() % 10, u'\0');
    for (char16_t& u : text) {
      const unsigned pick = random() % 4;
      // A quarter of the units come from below 0xA0 (C0, DEL and C1), a quarter are surrogates,
      // and the rest can be any unit. This makes controls and lone surrogates frequent.
      u = static_cast<char16_t>(pick == 0 ? random() % 0xA0 : pick == 1 ? 0xD800 + random() % 0x800 : random() % 0x10000);
    }
    const std::u16string shown = EscapeControls(text);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      ASSERT_FALSE(IsControlUnit(shown[i])) << "round " << round;
      const bool high = shown[i] >= 0xD800 && shown[i] <= 0xDBFF;
      const bool low = shown[i] >= 0xDC00 && shown[i] <= 0xDFFF;
      if (high) {
        ASSERT_TRUE(i + 1 < shown.size() && shown[i + 1] >= 0xDC00 && shown[i + 1] <= 0xDFFF);
      }
      if (low) {
        ASSERT_TRUE(i > 0 && shown[i - 1] >= 0xD800 && shown[i - 1] <= 0xDBFF);
      }
      if (high) ++i;
    }
  }
}

}  // namespace
}  // namespace kv
