// A click on a body row's text follows the name or address under it, and
// nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/diza_line.h"
#include "listing/page_rows.h"
#include "listing/row_target.h"
#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

// The row of text with colours: mnemonic up to the first blank run, the
// rest plain text.
PageRow Row(const std::u16string& text) {
  PageRow row;
  row.text = text;
  const std::size_t operands = text.find_first_not_of(u' ', text.find(u' '));
  for (std::size_t i = 0; i < text.size(); ++i) {
    row.colors.push_back(i < text.find(u' ') ? kBodyColorMnemonic : i < operands ? kBodyColorText : kBodyColorName);
  }
  return row;
}

TEST(RowTarget, WordsAreNamesAndNumbersWithTheirMarks) {
  const std::u16string text = u"jmp          q,[free@got+10`00002020]";
  struct Case {
    std::int32_t column;
    std::u16string word;
  } cases[] = {
      {0, u"jmp"}, {2, u"jmp"}, {3, u""}, {13, u"q"}, {14, u""}, {16, u"free@got"}, {23, u"free@got"},
      {25, u"10`00002020"}, {35, u"10`00002020"}, {36, u""}, {-1, u""}, {99, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(WordAt(text, c.column), c.word);
  }
}

TEST(RowTarget, FollowsNamesAndAddressesInSegmentsOnly) {
  MakerDocument d(std::vector<std::uint8_t>(0x400, 0x90));
  ASSERT_TRUE(d.Started());
  ASSERT_TRUE(d.Code(0x1000, 0, 0x200));
  ASSERT_TRUE(d.Data(0x2000, 0x200, 0x200));
  ASSERT_TRUE(d.Doc().Names().AddName(0x2010, u"free@got"));
  ASSERT_TRUE(d.Doc().Names().AddName(0x1040, u"rax"));
  LockGuard markup(d.Doc().MarkupLock());
  struct Case {
    std::u16string text;
    std::int32_t column;
    Address target;
  } cases[] = {
      {u"jmp          [free@got]", 16, 0x2010},
      {u"jmp          00001020", 15, 0x1020},
      {u"mov          eax,00002100", 20, 0x2100},
      {u"push         00003000", 15, kNoAddress},  // in no segment
      {u"mov          eax,[unknown_name]", 20, kNoAddress},
      {u"jmp          00001020", 1, kNoAddress},   // the mnemonic
      {u"jmp          00001020", 8, kNoAddress},   // blanks
      {u"call         00000000`00001010", 20, 0x1010},
      {u"call         112233445566778899", 20, kNoAddress},  // too long for an address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(TargetAtTextColumn(d.Doc(), Row(c.text), c.column), c.target);
  }
  // A register is never followed, even when a name of its text exists; a
  // row without colours follows the name.
  PageRow registerRow = Row(u"mov          rax,rbx");
  registerRow.colors[13] = registerRow.colors[14] = registerRow.colors[15] = kBodyColorRegister;
  EXPECT_EQ(TargetAtTextColumn(d.Doc(), registerRow, 14), kNoAddress);
  registerRow.colors.clear();
  EXPECT_EQ(TargetAtTextColumn(d.Doc(), registerRow, 14), 0x1040);
}

// What the listing colours under the mouse is exactly what a click follows:
// the whole word, on body rows only, and never a word that stands on a byte
// cell (a click there picks the byte).
TEST(RowTarget, TheFollowedWordIsWhatAClickFollows) {
  MakerDocument d(std::vector<std::uint8_t>(0x400, 0x90));
  ASSERT_TRUE(d.Started());
  ASSERT_TRUE(d.Code(0x1000, 0, 0x200));
  ASSERT_TRUE(d.Data(0x2000, 0x200, 0x200));
  ASSERT_TRUE(d.Doc().Names().AddName(0x2010, u"free@got"));
  LockGuard markup(d.Doc().MarkupLock());
  const auto body = [](const std::u16string& text) {
    PageRow row = Row(text);
    row.group = 6;
    return row;
  };
  PageRow cells = body(u"dd           00001020");
  cells.position.address = 0x2000;
  cells.bytes.assign(4, 0);
  cells.cells = {13, 8, 8};  // the four bytes share the one word's columns
  PageRow comment = Row(u"jmp          00001020");
  comment.group = 1;
  struct Case {
    const char* what;
    PageRow row;
    std::int32_t column;
    std::int32_t begin, end;
    Address target;
  } cases[] = {
      {"address operand", body(u"jmp          00001020"), 15, 13, 21, 0x1020},
      {"its last character", body(u"jmp          00001020"), 20, 13, 21, 0x1020},
      {"a name in brackets", body(u"jmp          [free@got]"), 16, 14, 22, 0x2010},
      {"the mnemonic", body(u"jmp          00001020"), 1, 0, 0, kNoAddress},
      {"blanks", body(u"jmp          00001020"), 8, 0, 0, kNoAddress},
      {"outside every segment", body(u"push         00003000"), 15, 0, 0, kNoAddress},
      {"a byte cell", cells, 15, 0, 0, kNoAddress},
      {"a comment line", comment, 15, 0, 0, kNoAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FollowedWord word = FollowedWordAt(d.Doc(), c.row, c.column);
    EXPECT_EQ(word.target, c.target);
    EXPECT_EQ(word.Followed(), c.target != kNoAddress);
    EXPECT_EQ(word.begin, c.begin);
    EXPECT_EQ(word.end, c.end);
  }
  // The byte cell's word would be an address if the cells did not take it.
  EXPECT_EQ(TargetAtTextColumn(d.Doc(), cells, 15), 0x1020);
}

}  // namespace
}  // namespace kv::testing_maker
