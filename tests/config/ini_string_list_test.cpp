/*
 * Tests list storage on BInifile. WriteIniList stores texts as keys Name.0, Name.1 and on in one
 * section, and ReadIniList reads them back until the first missing index. The test also covers the
 * escaping of single texts through EscapeIniText and UnescapeIniText. RoundTrip and the random
 * test read back from a second object loaded from the text alone, so only what reached the text
 * counts. A write needs a loaded or reset object and a name that can stand in a key.
 */
#include "config/ini_string_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

// Writes texts as a list, then reads them back from a second ini object that
// only sees the text, so every rule of reading a line (trimming, comments,
// the first '=') applies on the way back.
std::vector<StringW> RoundTrip(const std::vector<StringW>& texts, std::string* written) {
  BInifile ini;
  // Without Reset the write would fail, because an unloaded object refuses writes.
  ini.Reset();
  EXPECT_TRUE(WriteIniList(ini, u"History", u"List", texts));
  *written = std::string(ini.Text());
  BInifile reader;
  reader.LoadText(ini.Text());
  return ReadIniList(reader, u"History", u"List");
}

TEST(IniStringList, EveryTextRoundTripsExactly) {
  // Lone surrogate halves have no UTF-8 form, so they can only come through as escapes. with_nul
  // has no terminator and is passed with its length of three.
  const char16_t lone_high[] = {u'a', 0xD834, u'b', 0};
  const char16_t lone_low[] = {0xDD1E, u'z', 0};
  const char16_t with_nul[] = {u'x', 0, u'y'};
  const std::vector<StringW> texts = {
      u"plain text",
      u"",
      u"=",
      u"=value after equals",
      u"key=value",
      u"  two leading spaces",
      u"trailing spaces  ",
      u" ",
      u"\ttab\t",
      u"semi;colon ; comment?",
      u"\"quoted ; semicolon\" \\\"",
      u"line\nbreak\r\nand cr\r",
      u"back\\slash\\",
      u"\\x41 \\u0041 \\n not escapes",
      u"[Section]",
      u"Gr\u00FC\u00DFe \u2713 \u4E2D\u6587",
      u"clef \U0001D11E pair",
      lone_high,
      lone_low,
      StringW(std::u16string(with_nul, 3)),
      u"\x01\x1F\x7F controls",
  };
  std::string written;
  const std::vector<StringW> back = RoundTrip(texts, &written);
  // The sizes are checked first, so the loop below indexes only valid entries.
  ASSERT_EQ(back.size(), texts.size()) << written;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(back[i], texts[i]) << "entry " << i << " in\n" << written;
  }
}

TEST(IniStringList, EscapedFormsStayReadable) {
  struct Row {
    std::u16string text;
    std::string value;
  };
  // Plain and non-ASCII text stays as UTF-8. Blanks at either end, ';', the backslash and control
  // characters become escapes. '=' stays as it is, since a line splits only at its first '='. A
  // lone surrogate becomes a u escape of its four hex digits.
  const std::vector<Row> rows = {
      {u"/home/u/a b.exe", "/home/u/a b.exe"},
      {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
      {u" a ", "\\x20a\\x20"},
      {u"a;b", "a\\x3Bb"},
      {u"a\\b", "a\\\\b"},
      {u"1\n2\r3\t4", "1\\n2\\r3\\t4"},
      {u"=x", "=x"},
      {std::u16string(1, char16_t{0xDC00}), "\\uDC00"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EscapeIniText(row.text), row.value);
    EXPECT_EQ(UnescapeIniText(row.value), row.text);
  }
  // A backslash that starts no escape is itself (hand-written values).
  EXPECT_EQ(UnescapeIniText("C:\\dir\\x4\\q\\"), u"C:\\dir\\x4\\q\\");
}

TEST(IniStringList, ListsAreKeysInOrderAndAShorterListRemovesTheRest) {
  BInifile ini;
  ini.LoadText(
      "[History]\n"
      "Other=kept\n"
      "List.0=old0\n"
      "List.1=old1\n"
      "List.2=old2\n"
      "List.3=old3\n"
      "After=kept too\n"
      "[Next]\n"
      "List.0=another section\n");
  // The two new items overwrite List.0 and List.1 in their own lines, and List.2 and List.3 are
  // removed. Other, After and the Next section stay as they were.
  ASSERT_TRUE(WriteIniList(ini, u"History", u"List", {u"new0", u"new1"}));
  EXPECT_EQ(ini.Text(),
            "[History]\n"
            "Other=kept\n"
            "List.0=new0\n"
            "List.1=new1\n"
            "After=kept too\n"
            "[Next]\n"
            "List.0=another section\n");
  EXPECT_EQ(ReadIniList(ini, u"History", u"List"), (std::vector<StringW>{u"new0", u"new1"}));
  EXPECT_EQ(ReadIniList(ini, u"Next", u"List"), (std::vector<StringW>{u"another section"}));

  // A gap ends a list; an empty list leaves no key.
  ini.SelectSection(u"History");
  ini.DeleteKey(u"List.0");
  // With List.0 gone the list reads as empty, although List.1 remains.
  EXPECT_TRUE(ReadIniList(ini, u"History", u"List").empty());
  ASSERT_TRUE(WriteIniList(ini, u"History", u"List", {}));
  // The empty write removes List.1 as well, past the gap.
  EXPECT_FALSE(ini.HasKey(u"History", u"List.1"));
  EXPECT_TRUE(ReadIniList(ini, u"Missing", u"List").empty());

  // A new list in a new section goes to the end.
  ASSERT_TRUE(WriteIniList(ini, u"Recent", u"File", {u"a", u""}));
  // 27 is the length of the expected tail, from the blank line before the header to the last line
  // end.
  EXPECT_EQ(ini.Text().substr(ini.Text().size() - 27), "\n[Recent]\nFile.0=a\nFile.1=\n");
  // Section and list names match without regard to case.
  EXPECT_EQ(ReadIniList(ini, u"recent", u"file"), (std::vector<StringW>{u"a", u""}));
}

// Texts from the units that mean something to the ini text or to the escapes,
// lists rewritten over older lists of other lengths beside foreign keys: every
// list reads back exactly, and nothing else in the text changes.
TEST(IniStringList, RandomListsRoundTripBesideForeignKeys) {
  // Besides the signs that the escapes and the line rules use, the units include NUL, DEL, a
  // matched surrogate pair, lone halves and 0xFFFF.
  static constexpr char16_t kUnits[] = {
      u'\\', u';', u'"', u'=', u'[', u']', u' ', u' ', u'\t', u'\n', u'\r', u'x', u'u',
      u'0', u'A', u'.', 0, 0x7F, 0xE9, 0x2713, 0xD83D, 0xDE00, 0xDC00, 0xFFFF};
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> unit(0, std::size(kUnits) - 1);
  std::uniform_int_distribution<int> length(0, 10);
  std::uniform_int_distribution<int> count(0, 6);
  auto randomList = [&] {
    std::vector<StringW> texts(static_cast<std::size_t>(count(random)));
    for (StringW& text : texts) {
      for (int n = length(random); n > 0; --n) text.push_back(kUnits[unit(random)]);
    }
    return texts;
  };
  for (int round = 0; round < 800; ++round) {
    BInifile ini;
    ini.LoadText("Version=1\n[History]\nBefore=1 ; mine\nList.0=stale\nListX.0=other list\n"
                 "[Other]\nList.0=not this section\n");
    for (int step = 0; step < 3; ++step) {
      const std::vector<StringW> texts = randomList();
      // Each step writes over the previous list, whose length is random too, so the list both
      // grows and shrinks.
      ASSERT_TRUE(WriteIniList(ini, u"History", u"List", texts));
      BInifile reader;
      reader.LoadText(ini.Text());
      ASSERT_EQ(ReadIniList(reader, u"History", u"List"), texts) << ini.Text();
      // Only the list entries, Before and ListX.0 remain: the stale List.0 never stays as an extra
      // key.
      EXPECT_EQ(reader.Keys(u"History").size(), texts.size() + 2) << ini.Text();
      EXPECT_EQ(std::string(reader.GetValue(u"History", u"Before")), "1");
      // ListX shares the List prefix but is read as a separate list.
      EXPECT_EQ(ReadIniList(reader, u"History", u"ListX"), (std::vector<StringW>{u"other list"}));
      EXPECT_EQ(ReadIniList(reader, u"Other", u"List"),
                (std::vector<StringW>{u"not this section"}));
    }
  }
}

TEST(IniStringList, RefusesWhatCannotBeAList) {
  BInifile unloaded;
  EXPECT_FALSE(WriteIniList(unloaded, u"History", u"List", {u"a"}));
  EXPECT_TRUE(ReadIniList(unloaded, u"History", u"List").empty());
  EXPECT_EQ(unloaded.State(), -1);

  BInifile ini;
  ini.Reset();
  const std::string before(ini.Text());
  // Each refused name is empty or holds '=', ';', '[' or a line break, and none of them changes
  // the text.
  for (const char16_t* name : {u"", u"a=b", u"a;b", u"[a", u"a\nb"}) {
    EXPECT_FALSE(WriteIniList(ini, u"History", name, {u"x"}));
  }
  EXPECT_EQ(ini.Text(), before);
}

}  // namespace
}  // namespace kv
