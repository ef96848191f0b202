/*
 * Checks BInifile on fixed texts: how GetValue reads lines, where SetValue puts a new or changed
 * line, which writes it refuses, what DeleteKey removes, what works before Reset or LoadText, how
 * the buffer grows, and the formats of the typed reads and writes. SetValue and DeleteKey take
 * only a key and act on the section chosen by the last SelectSection, while GetValue and the typed
 * calls name their section themselves. Each test builds its own objects, so no state passes from
 * one test to another.
 */
#include "config/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv {
namespace {

// Returns by value, so these tests need BInifile to be movable or copyable.
BInifile Loaded(std::string_view text) {
  BInifile ini;
  ini.LoadText(text);
  return ini;
}

// One text exercising the reading rules: case of headers and keys, blanks
// inside brackets, blanks around '=', comments outside and inside quotes,
// escaped quotes, Windows line ends, keys bound to their section.
constexpr char kReadText[] =
    "Version=1\n"
    "Top = above every header\n"
    "\n"
    "[file]\n"
    "FileShowDumpBytes = enable ; shown in the listing\n"
    "Quoted=\"a;b\" ; trailing comment\n"
    "Escaped=\"say \\\"hi; there\\\"\" ; comment\n"
    "  Padded\t=\t  value with spaces   \n"
    "; Commented=1\n"
    "NoEquals\n"
    "Empty=\n"
    "Twice=first\n"
    "twice=second\n"
    "Crlf=yes\r\n"
    "[ UI]\n"
    "Key=blank before the name\n"
    "[UI ]\n"
    "Key=blank after the name\n"
    "[UI] ; a header may carry a comment\n"
    "Key=right\n"
    "[Other]\n"
    "Key=other\n";

TEST(BInifileTest, GetValueFollowsTheLineRules) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char* value;
  };
  // Besides case-blind section and key names, the table pins down these rules: quotes and escaped
  // quotes stay in the value with any semicolons inside them; blanks around '=' and around the
  // value are trimmed; a line without '=' or a commented line gives no value; the first of two
  // spellings of a key wins; '[ UI]' and '[UI ]' are not UI, so Key reads from the later '[UI]'
  // header.
  const Case cases[] = {
      {u"", u"Version", "1"},
      {u"", u"top", "above every header"},
      {u"", u"Key", ""},  // the top section ends at the first header
      {u"File", u"FileShowDumpBytes", "enable"},
      {u"FILE", u"fileshowdumpbytes", "enable"},
      {u"File", u"Quoted", "\"a;b\""},
      {u"File", u"Escaped", "\"say \\\"hi; there\\\"\""},
      {u"File", u"Padded", "value with spaces"},
      {u"File", u"Commented", ""},
      {u"File", u"NoEquals", ""},
      {u"File", u"Empty", ""},
      {u"File", u"TWICE", "first"},
      {u"File", u"Crlf", "yes"},
      {u"File", u"Version", ""},
      {u"UI", u"Key", "right"},
      {u"Other", u"Key", "other"},
      {u"Missing", u"Key", ""},
  };
  BInifile ini = Loaded(kReadText);
  for (const Case& c : cases) {
    // Labels each failure with its section and key, both as UTF-8.
    SCOPED_TRACE(std::string(StringW(c.section).ToUtf8()) + "/" + StringW(c.key).ToUtf8());
    EXPECT_EQ(ini.GetValue(c.section, c.key), c.value);
  }
}

TEST(BInifileTest, SetValuePlacesLines) {
  struct Case {
    const char* name;
    const char* before;
    const char16_t* section;
    const char16_t* key;
    const char* value;
    const char* after;
  };
  // A new section is appended after a blank line, or after only a line end when the last line has
  // none. A new key goes after the last line with content in its section, ahead of blank lines,
  // comments and the next header. A replaced line takes the key as the caller spells it, so B
  // becomes b.
  const Case cases[] = {
      {"empty text: the line goes first", "", u"", u"Version", "1", "Version=1\n"},
      {"new section after an empty line", "Version=1\n", u"File", u"A", "1",
       "Version=1\n\n[File]\nA=1\n"},
      {"new section after a last line without line end", "a=1", u"File", u"B", "2",
       "a=1\n[File]\nB=2\n"},
      {"existing key: only its line changes", "[S]\nA=1\nB=2\nC=3\n", u"S", u"b", "20",
       "[S]\nA=1\nb=20\nC=3\n"},
      {"existing last line without line end", "[S]\nA=1", u"S", u"A", "5", "[S]\nA=5\n"},
      {"after the last line with content, before blanks and the next header",
       "[S]\nA=1\n\n\n[T]\nX=1\n", u"S", u"B", "2", "[S]\nA=1\nB=2\n\n\n[T]\nX=1\n"},
      {"empty body: after the header", "[S]\n[T]\n", u"s", u"B", "2", "[S]\nB=2\n[T]\n"},
      {"header without line end", "[S]", u"S", u"B", "2", "[S]\nB=2\n"},
      {"empty top section of a text with sections", "[T]\nX=1\n", u"", u"Version", "1",
       "Version=1\n[T]\nX=1\n"},
      {"comment lines count as empty", "[S]\nA=1\n; note\n", u"S", u"B", "2",
       "[S]\nA=1\nB=2\n; note\n"},
      {"a commented key is no key", "[S]\n;B=1\n", u"S", u"B", "2", "[S]\nB=2\n;B=1\n"},
      {"a key of another section is not replaced", "[S]\nA=1\n[T]\nA=2\n", u"T", u"B", "3",
       "[S]\nA=1\n[T]\nA=2\nB=3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BInifile ini = Loaded(c.before);
    ini.SelectSection(c.section);
    EXPECT_TRUE(ini.SetValue(c.key, c.value));
    EXPECT_EQ(ini.Text(), c.after);
    EXPECT_EQ(ini.GetValue(c.section, c.key), c.value) << "the new value reads back";
  }
}

TEST(BInifileTest, SetValueRefusesTextThatWouldBreakTheLines) {
  BInifile ini = Loaded("[S]\nA=1\n");
  ini.SelectSection(u"S");
  // The line break would let the value start a header and a key of its own.
  EXPECT_FALSE(ini.SetValue(u"A", "1\n[Other]\nB=2"));
  // A key holding '=' could not read back, since a line splits at its first '='.
  EXPECT_FALSE(ini.SetValue(u"B=C", "1"));
  EXPECT_FALSE(ini.SetValue(u"", "1"));
  // None of the three refused calls touched the text.
  EXPECT_EQ(ini.Text(), "[S]\nA=1\n");
}

TEST(BInifileTest, DeleteKeyRemovesOnlyThatLine) {
  BInifile ini = Loaded("[S]\nA=1\nB=2\nC=3\n[T]\nA=9\n");
  ini.SelectSection(u"S");
  EXPECT_TRUE(ini.DeleteKey(u"b"));
  EXPECT_EQ(ini.Text(), "[S]\nA=1\nC=3\n[T]\nA=9\n");
  // A missing key still reports success and leaves the text alone.
  EXPECT_TRUE(ini.DeleteKey(u"Missing"));
  EXPECT_EQ(ini.Text(), "[S]\nA=1\nC=3\n[T]\nA=9\n");
  ini.SelectSection(u"T");
  // Deleting the last line of the text leaves the T header with nothing under it.
  EXPECT_TRUE(ini.DeleteKey(u"A"));
  EXPECT_EQ(ini.Text(), "[S]\nA=1\nC=3\n[T]\n");
}

TEST(BInifileTest, NothingIsReadOrWrittenBeforeResetOrLoad) {
  BInifile ini;
  // State is -1 until Reset or LoadText, and every write below fails in that state.
  EXPECT_EQ(ini.State(), -1);
  EXPECT_FALSE(ini.SetValue(u"A", "1"));
  EXPECT_FALSE(ini.DeleteKey(u"A"));
  EXPECT_FALSE(ini.WriteBool(u"S", u"A", 1));
  EXPECT_FALSE(ini.WriteInt(u"S", u"A", 1));
  EXPECT_FALSE(ini.WriteColor(u"S", u"A", 1));
  EXPECT_FALSE(ini.WriteString(u"S", u"A", "x"));
  EXPECT_FALSE(ini.WriteWindowPos(u"S", u"A", 1, 2, 3, 4, 0));
  EXPECT_EQ(ini.Text(), "");
  EXPECT_EQ(ini.GetValue(u"", u"Version"), "");

  ini.Reset();
  EXPECT_EQ(ini.State(), 1);
  // Reset starts a fresh text holding only the version line, with State 1.
  EXPECT_EQ(ini.Text(), "Version=1\n");
  ini.LoadText("[S]\nA=1\n");
  ini.Reset();
  EXPECT_EQ(ini.Text(), "Version=1\n") << "Reset forgets the old text and selection";
}

TEST(BInifileTest, BufferGrowsInWholeBlocksAndStaysTerminated) {
  BInifile ini;
  ini.Reset();
  // A reset text starts out with a single block.
  EXPECT_EQ(ini.Capacity(), BInifile::kGrowth);
  ini.SelectSection(u"Big");
  const std::string value(1000, 'v');
  for (int i = 0; i < 12; ++i) {
    const std::u16string key = u"Key" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    ASSERT_TRUE(ini.SetValue(key, value));
    EXPECT_EQ(ini.Capacity() % BInifile::kGrowth, 0u);
    EXPECT_GT(ini.Capacity(), ini.Text().size());
    EXPECT_EQ(ini.Text().data()[ini.Text().size()], '\0');
  }
  // That is 17 + 12072 + 1 = 12090 bytes, which this check needs to be more than two blocks and no
  // more than three.
  EXPECT_EQ(ini.Capacity(), 3 * BInifile::kGrowth);  // 17 + 12 * 1006 bytes and the zero
  EXPECT_EQ(ini.GetValue(u"Big", u"KeyA"), value);
  EXPECT_EQ(ini.GetValue(u"Big", u"KeyL"), value);

  BInifile loaded = Loaded(std::string(4096, 'x'));
  EXPECT_EQ(loaded.Capacity(), 2 * BInifile::kGrowth) << "room for the terminator";
}

TEST(BInifileTest, TypedReadsAcceptOnlyTheirForm) {
  struct Case {
    const char* stored;
    int boolean;                        // ReadBool with default 2
    std::int32_t integer;               // ReadInt with current 7
    std::uint32_t color;                // ReadColor with current 0xABCDEF
    std::optional<std::string> window;  // ReadWindowPos as "x y w h m"
  };
  // ReadBool takes only enable, disable, true and false, in any case. ReadInt takes the leading
  // digits, so '12abc' gives 12 and '1,2,3' gives 1, but it refuses a sign and any value past the
  // int range. ReadColor needs exactly '(r,g,b)', each part 0 to 255, blanks allowed, with red in
  // the low byte, so (1,2,3) gives 0x030201. ReadWindowPos needs exactly five numbers, allows
  // negatives, and reads a last value of 7 as 1.
  const Case cases[] = {
      {"enable", 1, 7, 0xABCDEF, {}},
      {"TRUE", 1, 7, 0xABCDEF, {}},
      {"disable", 0, 7, 0xABCDEF, {}},
      {"false", 0, 7, 0xABCDEF, {}},
      {"yes", 2, 7, 0xABCDEF, {}},
      {"42", 2, 42, 0xABCDEF, {}},
      {"12abc", 2, 12, 0xABCDEF, {}},
      {"-5", 2, 7, 0xABCDEF, {}},
      {"+5", 2, 7, 0xABCDEF, {}},
      {"99999999999", 2, 7, 0xABCDEF, {}},
      {"(1,2,3)", 2, 7, 0x030201, {}},
      {"( 255, 255 ,255 )", 2, 7, 0xFFFFFF, {}},
      {"(256,0,0)", 2, 7, 0xABCDEF, {}},
      {"(-1,0,0)", 2, 7, 0xABCDEF, {}},
      {"(1,2)", 2, 7, 0xABCDEF, {}},
      {"(1,2,3)x", 2, 7, 0xABCDEF, {}},
      {"1,2,3", 2, 1, 0xABCDEF, {}},
      {"10,20,300,400,1", 2, 10, 0xABCDEF, "10 20 300 400 1"},
      {"-8,-8,1936,1056,7", 2, 7, 0xABCDEF, "-8 -8 1936 1056 1"},
      {"1,2,3,4", 2, 1, 0xABCDEF, {}},
      {"1,2,3,4,5,6", 2, 1, 0xABCDEF, {}},
      {"", 2, 7, 0xABCDEF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case is stored as key K under [S], followed by a line end.
    BInifile ini = Loaded(std::string("[S]\nK=") + c.stored + "\n");
    EXPECT_EQ(ini.ReadBool(u"S", u"K", 2), c.boolean);
    EXPECT_EQ(ini.ReadInt(u"S", u"K", 7), c.integer);
    EXPECT_EQ(ini.ReadColor(u"S", u"K", 0xABCDEF), c.color);
    EXPECT_EQ(ini.ReadString(u"S", u"K"), c.stored);
    std::int32_t x = -1, y = -1, w = -1, h = -1;
    std::uint8_t m = 9;
    const bool read = ini.ReadWindowPos(u"S", u"K", x, y, w, h, m);
    EXPECT_EQ(read, c.window.has_value());
    if (read) {
      EXPECT_EQ(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                    std::to_string(h) + " " + std::to_string(m),
                *c.window);
    } else {
      // A failed read leaves its outputs as they were.
      EXPECT_EQ(x, -1);
      EXPECT_EQ(m, 9);
    }
  }
  BInifile ini = Loaded("");
  EXPECT_EQ(ini.ReadBool(u"S", u"K", 1), 1) << "a missing key gives the default";
}

TEST(BInifileTest, TypedWritesUseTheirFormats) {
  BInifile ini;
  ini.Reset();
  // The typed writes name their own section, so no SelectSection is needed, and each new section
  // gets a blank line before its header.
  EXPECT_TRUE(ini.WriteBool(u"S", u"On", 1));
  EXPECT_TRUE(ini.WriteBool(u"S", u"Off", 0));
  EXPECT_TRUE(ini.WriteInt(u"S", u"Int", -12));
  // Red sits in the low byte: 0x20 is 32, 0x40 is 64 and 0x80 is 128, so the line reads
  // (32,64,128).
  EXPECT_TRUE(ini.WriteColor(u"S", u"Color", 0x00804020));
  EXPECT_TRUE(ini.WriteString(u"S", u"Text", "two words"));
  EXPECT_TRUE(ini.WriteWindowPos(u"T", u"Pos", -8, 0, 1024, 768, 1));
  // Writing an empty string removes the key: the Int line written above is gone from the expected
  // text.
  EXPECT_TRUE(ini.WriteString(u"S", u"Int", ""));
  EXPECT_EQ(ini.Text(),
            "Version=1\n"
            "\n[S]\nOn=enable\nOff=disable\nColor=(32,64,128)\nText=two words\n"
            "\n[T]\nPos=-8,0,1024,768,1\n");
}

}  // namespace
}  // namespace kv
