// Names in instruction text: NameLookup's segment check and import-slot rule,
// where names replace numbers and where they never do, the 254-unit limit,
// and names beyond ASCII arriving unchanged in the wide text.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "decode/instruction_text.h"
#include "decode/text_name_lookup.h"
#include "decode/text_utf8.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

constexpr std::uint32_t kMov = MnemonicIndex("mov");
constexpr std::uint32_t kPush = MnemonicIndex("push");
constexpr std::uint32_t kCall = MnemonicIndex("call");
constexpr std::uint32_t kJmp = MnemonicIndex("jmp");

std::string Text(const Rec& rec, const DecodeHost* document) {
  char out[kInstructionTextSize];
  return MakeInstructionText(rec.d, out, sizeof out, document);
}

std::u16string WideText(const Rec& rec, const DecodeHost* document) {
  char16_t out[kInstructionTextSize];
  return MakeInstructionTextW(rec.d, out, kInstructionTextSize, document);
}

class InstructionTextNames : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.AddSegment(0x10000000, 0x10000);
    doc.AddName(0x10001000, u"start");
    doc.AddName(0x10002000, u"__imp_ExitProcess");
  }
  FakeDocument doc;
};

TEST_F(InstructionTextNames, NamesReplaceTargetsAndDisplacements) {
  struct Row {
    const char* name;
    Rec record;
    const char* expected;
  } rows[] = {
      {"named call target", Rec(4, 0x10000000, 5, kCall, {Rel(0xFFB, 4)}), "call         start"},
      {"index as base keeps its parts",
       Rec(4, 0x10000000, 7, kMov, {Gpr(0, 4), Mem({.base = 6, .scale = 2, .disp = 0x10001000, .dispWidth = 4})}),
       "mov          eax,[esi]*4[start]"},
      {"a name alone drops keyword and segment",
       Rec(4, 0x10000000, 6, kCall, {Mem({.disp = 0x10002000, .dispWidth = 4, .ptrSize = 4, .segment = 0x64})}),
       "call         [__imp_ExitProcess]"},
      {"memory operand first, register after",
       Rec(4, 0x10000000, 6, kMov, {Mem({.disp = 0x10001000, .dispWidth = 4, .ptrSize = 4}), Gpr(0, 4)}),
       "mov          [start],eax"},
      {"direct offsets never take names", Rec(4, 0x10000000, 5, kMov, {Gpr(0, 4), Offset(0x10001000, 4)}),
       "mov          eax,[10001000]"},
      {"immediates never take names", Rec(4, 0x10000000, 5, kPush, {Imm(0x10001000, 4)}),
       "push         10001000"},
      {"rip-relative name", Rec(8, 0x10000000, 6, kCall, {Mem({.disp = 0x1FFA, .dispWidth = 4, .ptrSize = 8, .rip = true})}),
       "call         [__imp_ExitProcess]"},
  };
  for (const Row& row : rows) EXPECT_EQ(Text(row.record, &doc), row.expected) << row.name;
}

TEST_F(InstructionTextNames, NoNameOutsideSegmentsOrForWrappedTargets) {
  doc.AddName(0x20000000, u"outside");
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x10000000 - 5, 4)}), &doc), "call         20000000");

  // A 16-bit target of 32-bit code is printed without any lookup.
  doc.AddName(0x14, u"low");
  doc.AddSegment(0, 0x100);
  const int before = doc.name_requests();
  EXPECT_EQ(Text(Rec(4, 0, 4, kJmp, {Rel(0x10, 2)}).Prefix66(), &doc), "jmp          00000014");
  EXPECT_EQ(doc.name_requests(), before);
}

TEST_F(InstructionTextNames, DirectSixteenBitAddressIsLookedUpAsSixteenBits) {
  FakeDocument dos;
  dos.AddSegment(0, 0x10000);
  dos.AddName(0xFFF0, u"table");
  EXPECT_EQ(Text(Rec(2, 0x100, 4, kMov, {Gpr(0, 2), Mem({.disp = -16, .dispWidth = 2})}), &dos),
            "mov          ax,[table]");
}

TEST_F(InstructionTextNames, ImportSlotRule) {
  // A jump thunk FF 25 <slot> at 10003000 without a name of its own.
  doc.PutBytes(0x10003000, {0xFF, 0x25, 0x00, 0x20, 0x00, 0x10});
  const Rec callThunk(4, 0x10000000, 5, kCall, {Rel(0x3000 - 5, 4)});
  EXPECT_EQ(Text(callThunk, &doc), "call         __imp_ExitProcess");

  // The thunk's own name wins over the slot's.
  doc.AddName(0x10003000, u"ExitProcess");
  EXPECT_EQ(Text(callThunk, &doc), "call         ExitProcess");

  // Not FF 25, a slot without a name, or a thunk cut short: the number stays.
  doc.PutBytes(0x10004000, {0xFF, 0x15, 0x00, 0x20, 0x00, 0x10});
  doc.PutBytes(0x10005000, {0xFF, 0x25, 0x00, 0x90, 0x00, 0x10});
  doc.PutBytes(0x1000FFFC, {0xFF, 0x25, 0x00, 0x20});
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x4000 - 5, 4)}), &doc), "call         10004000");
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x5000 - 5, 4)}), &doc), "call         10005000");
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0xFFFC - 5, 4)}), &doc), "call         1000FFFC");
}

TEST_F(InstructionTextNames, ImportSlotOfSixtyFourBitCodeIsRipRelative) {
  // jmp [rip+0x1FFA] at 10000000 reads the slot 10000000 + 6 + 1FFA = 10002000.
  // The dword read as an absolute address (00001FFA) carries a decoy name.
  doc.AddSegment(0, 0x10000);
  doc.AddName(0x1FFA, u"decoy");
  doc.PutBytes(0x10000000, {0xFF, 0x25, 0xFA, 0x1F, 0x00, 0x00});
  const Rec call64(8, 0x10000100, 5, kCall, {Rel(-0x105, 4)});
  EXPECT_EQ(Text(call64, &doc), "call         __imp_ExitProcess");
  // The same bytes in 32-bit code name the absolute slot.
  const Rec call32(4, 0x10000100, 5, kCall, {Rel(-0x105, 4)});
  EXPECT_EQ(Text(call32, &doc), "call         decoy");
}

TEST_F(InstructionTextNames, LongNamesAreCutAt254Units) {
  const std::u16string longName(300, u'n');
  doc.AddName(0x10006000, longName);
  const std::string text = Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x6000 - 5, 4)}), &doc);
  EXPECT_EQ(text, "call         " + std::string(254, 'n'));
  const std::string memory =
      Text(Rec(4, 0x10000000, 6, kCall, {Mem({.disp = 0x10006000, .dispWidth = 4, .ptrSize = 4})}), &doc);
  EXPECT_EQ(memory, "call         [" + std::string(254, 'n') + "]");

  // A buffer shorter than the name cuts it without writing past its end.
  char16_t wide[40];
  std::fill(std::begin(wide), std::end(wide), u'\x5A');
  MakeInstructionTextW(Rec(4, 0x10000000, 5, kCall, {Rel(0x6000 - 5, 4)}).d, wide, 30, &doc);
  EXPECT_EQ(std::u16string(wide), u"call         " + std::u16string(16, u'n'));
  for (int i = 30; i < 40; ++i) EXPECT_EQ(wide[i], u'\x5A');
}

TEST_F(InstructionTextNames, NamesBeyondAsciiArriveUnchanged) {
  const std::u16string names[] = {
      u"gr\u00FC\u00DFe_\u65E5\u672C",  // two- and three-byte UTF-8
      u"emoji_\U0001F600_end",            // a surrogate pair
  };
  for (const std::u16string& name : names) {
    doc.AddName(0x10007000, name);
    const Rec call(4, 0x10000000, 5, kCall, {Rel(0x7000 - 5, 4)});
    EXPECT_EQ(WideText(call, &doc), u"call         " + name);
    const Rec load(4, 0x10000000, 7, kMov, {Gpr(0, 4), Mem({.base = 6, .disp = 0x10007000, .dispWidth = 4})});
    EXPECT_EQ(WideText(load, &doc), u"mov          eax,[esi][" + name + u"]");
  }
  // The narrow text carries names as UTF-8.
  doc.AddName(0x10007000, names[0]);
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x7000 - 5, 4)}), &doc),
            "call         gr\xC3\xBC\xC3\x9F" "e_\xE6\x97\xA5\xE6\x9C\xAC");
  // A damaged name with an unpaired surrogate: the wide text keeps the unit
  // as stored, the narrow text (which must be valid UTF-8) shows U+FFFD.
  const std::u16string damaged = std::u16string(u"bad_") + char16_t(0xD800) + u"_x";
  doc.AddName(0x10007000, damaged);
  EXPECT_EQ(WideText(Rec(4, 0x10000000, 5, kCall, {Rel(0x7000 - 5, 4)}), &doc), u"call         " + damaged);
  EXPECT_EQ(Text(Rec(4, 0x10000000, 5, kCall, {Rel(0x7000 - 5, 4)}), &doc), "call         bad_\xEF\xBF\xBD_x");
}

TEST_F(InstructionTextNames, SurrogatePairAtTheLimitIsNotSplit) {
  std::u16string name(253, u'a');
  name += u"\U0001F600";  // units 254 and 255: the pair straddles the limit
  doc.AddName(0x10008000, name);
  EXPECT_EQ(WideText(Rec(4, 0x10000000, 5, kCall, {Rel(0x8000 - 5, 4)}), &doc),
            u"call         " + std::u16string(253, u'a'));
}

TEST(TextUtf8, NamesToUtf8StopAtTheirCapacity) {
  char narrow[8];
  std::fill(std::begin(narrow), std::end(narrow), '\x5A');
  // "ab" + a three-byte character does not fit in 5 bytes with the terminator.
  EXPECT_EQ(NameToUtf8(u"ab\u65E5cd", 10, narrow, 5), 2);
  EXPECT_STREQ(narrow, "ab");
  EXPECT_EQ(narrow[5], '\x5A');
  EXPECT_EQ(NameToUtf8(u"abcdef", 3, narrow, 8), 3);
  EXPECT_STREQ(narrow, "abc");
  EXPECT_EQ(NameToUtf8(u"\U0001F600!", 10, narrow, 8), 5);
  EXPECT_STREQ(narrow, "\xF0\x9F\x98\x80!");
}

}  // namespace
}  // namespace kv::test
