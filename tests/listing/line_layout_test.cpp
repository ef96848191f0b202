// Line division of every kind (line starts and lengths), the factory's
// choice of class, the cell geometry of dump and byte lines, and the colour
// indexes of code and data texts.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "line_test_support.h"
#include "listing/diza_bodyline_byteline.h"
#include "listing/diza_bodyline_code.h"
#include "listing/diza_bodyline_data.h"
#include "listing/diza_bodyline_dump.h"
#include "listing/diza_bodyline_stringz.h"

namespace kv::testing_listing {
namespace {

// Every segment and region in these tests starts at or near this address, and the expected
// addresses are given as offsets from it.
constexpr Address kBase = 0x1000;

// --- factory -------------------------------------------------------------------

TEST(LineFactory, ClassOfEveryRecord) {
  struct Case {
    std::uint32_t attributes;
    const std::type_info* type;  // null: a plain line without a body
  };
  // Code, data, dump, byte-line, 8-bit string and UTF-16 string records each get a body line. This
  // also holds at extreme counts, such as byte lines of 0xFFFF or a zero second argument to
  // DizaAsciizRecord. A string record built by hand with 2 shifted into the top byte gets a plain
  // line without a body, as do end marks, comments, names, kind 14 and online records.
  const Case cases[] = {
      {DizaCodeRecord(32), &typeid(DizaBodylineCode)},
      {DizaCodeRecord(64, true), &typeid(DizaBodylineCode)},
      {DizaDataRecord(2, 4, true), &typeid(DizaBodylineData)},
      {kDizaDumpRecord, &typeid(DizaBodylineDump)},
      {DizaBytelineRecord(1), &typeid(DizaBodylineByteline)},
      {DizaBytelineRecord(0xFFFF), &typeid(DizaBodylineByteline)},
      {DizaAsciizRecord(5, 3), &typeid(DizaBodylineAsciiz)},
      {DizaAsciizRecord(5, 0), &typeid(DizaBodylineAsciiz)},
      {DizaUnicodeRecord(5), &typeid(DizaBodylineUnicode)},
      {DizaOfKind(kDizaString) | (2u << 24) | 5, nullptr},
      {kDizaEndMark, nullptr},
      {DizaOfKind(kDizaComment), nullptr},
      {DizaOfKind(kDizaName), nullptr},
      {DizaOfKind(14), nullptr},
      {DizaOfKind(kDizaOnline), nullptr},
  };
  LineDocument document({0}, 32);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.attributes);
    std::unique_ptr<BDizaLine> line = MakeDizaLine(&document.Doc(), Diza{kBase, c.attributes});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAddress(), kBase);
    EXPECT_EQ(line->Attributes(), c.attributes);
    if (c.type == nullptr) {
      EXPECT_EQ(line->Body(), nullptr);
      // The body factory must agree with MakeDizaLine and give null for the same kinds.
      EXPECT_EQ(MakeDizaBodyLine(&document.Doc(), Diza{kBase, c.attributes}), nullptr);
    } else {
      ASSERT_NE(line->Body(), nullptr);
      // typeid on the dereferenced pointer yields the dynamic type, so this checks the concrete
      // line class rather than BDizaLine.
      EXPECT_EQ(typeid(*line), *c.type);
    }
  }
}

// --- line starts and lengths -------------------------------------------------

struct StartCase {
  // One line-division case. A region starts at regionStart with the given record and ends at
  // regionEnd (kNoAddress passes no end), with dumpLineBytes as the dump width option. The address
  // should map to lineStart, whose line is length bytes long.
  const char* name;
  std::uint32_t attributes;
  Address regionStart;
  Address regionEnd;
  int dumpLineBytes;
  Address address;
  Address lineStart;
  std::int32_t length;  // of the line at lineStart
};

// Worked cases: three dwords make 12-byte lines, so kBase + 0x17 (23) falls in the line at 12. At
// 255 bytes per line, 300 lands in the line at 255, and 32 qwords make 256-byte lines. A zero
// count gives one 2-byte element. A region end at kBase + 0x15 cuts the dump line at 0x10 to 5
// bytes. Seven UTF-16 units make 14 bytes. A region longer than its 4-byte string divides into
// 4-byte lines.
const StartCase kStartCases[] = {
    {"dump at region start", kDizaDumpRecord, kBase + 3, kNoAddress, 16, kBase + 3, kBase + 3, 16},
    {"dump inside first line", kDizaDumpRecord, kBase + 3, kNoAddress, 16, kBase + 0x12, kBase + 3, 16},
    {"dump second line", kDizaDumpRecord, kBase + 3, kNoAddress, 16, kBase + 0x13, kBase + 0x13, 16},
    {"dump below region", kDizaDumpRecord, kBase + 3, kNoAddress, 16, kBase, kBase + 3, 16},
    {"dump of 8 byte lines", kDizaDumpRecord, kBase, kNoAddress, 8, kBase + 0x17, kBase + 0x10, 8},
    {"dump last line cut", kDizaDumpRecord, kBase, kBase + 0x15, 16, kBase + 0x14, kBase + 0x10, 5},
    {"three dwords per line", DizaDataRecord(2, 3, false), kBase, kNoAddress, 16, kBase + 0x17, kBase + 0x0C, 12},
    {"255 bytes per line", DizaDataRecord(0, 255, false), kBase, kNoAddress, 16, kBase + 300, kBase + 255, 255},
    {"32 qwords per line", DizaDataRecord(3, 32, false), kBase, kNoAddress, 16, kBase + 300, kBase + 256, 256},
    {"zero elements per line", DizaDataRecord(1, 0, false), kBase, kNoAddress, 16, kBase + 5, kBase + 4, 2},
    {"byte lines of 6", DizaBytelineRecord(6), kBase, kNoAddress, 16, kBase + 17, kBase + 12, 6},
    {"byte lines cut", DizaBytelineRecord(6), kBase, kBase + 15, 16, kBase + 14, kBase + 12, 3},
    {"asciiz", DizaAsciizRecord(7, 1), kBase + 1, kNoAddress, 16, kBase + 5, kBase + 1, 7},
    {"unicode", DizaUnicodeRecord(7), kBase + 1, kNoAddress, 16, kBase + 14, kBase + 1, 14},
    {"region past its string", DizaAsciizRecord(4, 1), kBase, kNoAddress, 16, kBase + 9, kBase + 8, 4},
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class LineStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(LineStartTest, StartAndLength) {
  const StartCase& c = GetParam();
  // Each case builds its own document of 0x400 bytes mapped at kBase, so the dump width set below
  // reaches only this case.
  LineDocument document(std::vector<std::uint8_t>(0x400, 0x41), 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 0x400, 0));
  ASSERT_TRUE(document->GetOptions().File.DumpLineBytes.Set(c.dumpLineBytes));
  std::unique_ptr<BDizaBodyLine> line = MakeDizaBodyLine(&document.Doc(), Diza{c.regionStart, c.attributes},
                                                         c.regionEnd);
  ASSERT_NE(line, nullptr);
  // LineStartOf answers for any address. SetAddress then moves the line to that start, so
  // LineLength measures that line rather than the region's first.
  EXPECT_EQ(line->LineStartOf(c.address), c.lineStart);
  line->SetAddress(c.lineStart);
  EXPECT_EQ(line->LineLength(), c.length);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineStartTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           // gtest accepts only letters, digits and '_' in parameter names, so
                           // "dump of 8 byte lines" becomes "dump_of_8_byte_lines". The case names
                           // stay distinct after the change.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast to unsigned char keeps isalnum defined for bytes above
                             // 0x7F.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Code of 5-byte instructions (mov eax, imm32): an address 1000 bytes into
// the region, inside an instruction, finds that instruction's start; the
// lengths are the instructions' lengths, the last one cut at the region end.
TEST(LineStartCode, InsideCodeFarFromTheRegionStart) {
  std::vector<std::uint8_t> bytes;
  // 400 five-byte instructions make 2000 bytes, and offset 1000 is the start of instruction 200.
  // The region end at kBase + 1998 cuts the last instruction, at 1995, to 3 bytes.
  for (int i = 0; i < 400; ++i) bytes.insert(bytes.end(), {0xB8, 0x90, 0x90, 0x90, 0x90});
  LineDocument document(bytes, 32);
  ASSERT_TRUE(document->AddSegment(32, kBase, 0, static_cast<std::int64_t>(bytes.size()), 0));
  std::unique_ptr<BDizaBodyLine> line =
      MakeDizaBodyLine(&document.Doc(), Diza{kBase, DizaCodeRecord(32)}, kBase + 1998);
  for (const int offset : {1000, 1001, 1003, 1004}) {
    EXPECT_EQ(line->LineStartOf(kBase + offset), kBase + 1000) << offset;
  }
  EXPECT_EQ(line->LineStartOf(kBase + 1005), kBase + 1005);
  // An address below the region start maps to the region start.
  EXPECT_EQ(line->LineStartOf(kBase - 7), kBase);
  line->SetAddress(kBase + 1000);
  EXPECT_EQ(line->LineLength(), 5);
  line->SetAddress(kBase + 1995);
  EXPECT_EQ(line->LineLength(), 3);
}

// Starting the decode at the region start matters: the same bytes read from
// one byte later are different instructions.
TEST(LineStartCode, FollowsTheRegionStart) {
  // 05 B8 00 00 00 = add eax,0B8 ; from +1: B8 00 00 00 90 = mov eax,...
  const std::vector<std::uint8_t> bytes = {0x05, 0xB8, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90};
  LineDocument document(bytes, 32);
  ASSERT_TRUE(document->AddSegment(32, kBase, 0, 8, 0));
  auto fromZero = MakeDizaBodyLine(&document.Doc(), Diza{kBase, DizaCodeRecord(32)}, kBase + 8);
  auto fromOne = MakeDizaBodyLine(&document.Doc(), Diza{kBase + 1, DizaCodeRecord(32)}, kBase + 8);
  // From kBase, the first instruction covers kBase to kBase + 4, so kBase + 5 begins the next.
  // From kBase + 1, the first instruction covers kBase + 1 to kBase + 5, so kBase + 5 lies inside
  // it and kBase + 6 begins a new one.
  EXPECT_EQ(fromZero->LineStartOf(kBase + 5), kBase + 5);
  EXPECT_EQ(fromZero->LineStartOf(kBase + 4), kBase);
  EXPECT_EQ(fromOne->LineStartOf(kBase + 5), kBase + 1);
  EXPECT_EQ(fromOne->LineStartOf(kBase + 6), kBase + 6);
}

// A document opened as data has no decoder: code lines still divide (one
// byte each) and show bytes, never decode.
TEST(LineStartCode, WithoutDecoderEachByteIsALine) {
  LineDocument document({0xB8, 1, 2, 3, 4}, 0);
  // Code width 0 leaves the document without a decoder, which this assertion confirms before the
  // code record is used.
  ASSERT_EQ(document->Decoder(), nullptr);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 5, 0));
  auto line = MakeDizaBodyLine(&document.Doc(), Diza{kBase, DizaCodeRecord(32)}, kBase + 5);
  EXPECT_EQ(line->LineStartOf(kBase + 3), kBase + 3);
  line->SetAddress(kBase + 3);
  EXPECT_EQ(line->LineLength(), 1);
  line->MakeText();
  // The line holds one byte, the 3 at kBase + 3, shown after "db  " as two hex digits.
  EXPECT_EQ(Utf8(line->Text()), "db  03");
}

// --- cell geometry -------------------------------------------------------------

constexpr CellGeometry kZone{100, 20, 8, 16};

// kZone has left 100, top 20, cell width 8 and height 16, and dump byte i occupies one cell. Byte
// 0 spans 100 to 108 and byte 4 spans 132 to 140, both from 20 to 36. Byte 5 lies past the 5-byte
// line and -1 lies before it, so both are refused.
TEST(LineCells, DumpBytesOccupyOneCellEach) {
  LineDocument document(std::vector<std::uint8_t>(32, 0x41), 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 32, 0));
  // The region ends at kBase + 21 and the line starts at kBase + 16, which leaves 5 bytes.
  auto line = document.Line(kBase, kDizaDumpRecord, kBase + 21, kBase + 16);  // 5 bytes
  struct Cell {
    int byte;
    bool inside;
    CellBox box;
  };
  for (const Cell& c : {Cell{0, true, {100, 20, 108, 36}}, Cell{4, true, {132, 20, 140, 36}}, Cell{5, false, {}},
                        Cell{-1, false, {}}}) {
    // The -9 fill would show through any field CellRect did not set; a refused box is not looked
    // at.
    CellBox box{-9, -9, -9, -9};
    ASSERT_EQ(line->CellRect(kZone, c.byte, &box), c.inside) << c.byte;
    if (!c.inside) continue;
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
  }
  struct Point {
    int x;
    Address address;
  };
  // x from 100 to 107 hits byte 0, and 108 begins byte 1. 139 is the last pixel of byte 4, while
  // 140, 99 and a far-off x find no byte.
  for (const Point& p : {Point{100, kBase + 16}, Point{107, kBase + 16}, Point{108, kBase + 17},
                         Point{139, kBase + 20}, Point{140, kNoAddress}, Point{99, kNoAddress},
                         Point{-5000, kNoAddress}}) {
    EXPECT_EQ(line->AddressAt(kZone, p.x, 25), p.address) << p.x;
  }
}

// A byte line gives each byte three cells, two digits and a separator, and the box covers the
// digits only. Byte i runs from 100 + 24i to 100 + 24i + 16, so byte 5 spans 220 to 236.
TEST(LineCells, BytelineBytesOccupyTwoOfThreeCells) {
  LineDocument document({0, 1, 2, 3, 4, 5}, 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 6, 0));
  auto line = document.Line(kBase, DizaBytelineRecord(6), kNoAddress, kBase);
  CellBox box;
  ASSERT_TRUE(line->CellRect(kZone, 0, &box));
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.right, 116);
  EXPECT_EQ(box.bottom, 36);
  ASSERT_TRUE(line->CellRect(kZone, 5, &box));
  EXPECT_EQ(box.left, 100 + 15 * 8);
  EXPECT_EQ(box.right, 100 + 17 * 8);
  EXPECT_FALSE(line->CellRect(kZone, 6, &box));
  struct Point {
    int cell;
    Address address;
  };
  // Cell 2 is the separator after byte 0; cell 17 the last digit.
  for (const Point& p : {Point{0, kBase}, Point{1, kBase}, Point{2, kBase}, Point{3, kBase + 1},
                         Point{11, kBase + 3}, Point{12, kBase + 4}, Point{17, kBase + 5}, Point{18, kNoAddress},
                         Point{40, kNoAddress}}) {
    // The address is kBase plus cell / 3, so cell 11 is byte 3 and cell 12 is byte 4, and the
    // separator cell answers for the byte before it. Adding 3 puts x inside the cell rather than
    // on its edge.
    EXPECT_EQ(line->AddressAt(kZone, 100 + p.cell * 8 + 3, 25), p.address) << p.cell;
  }
  EXPECT_EQ(line->AddressAt(kZone, 99, 25), kNoAddress);
}

// Code, data and string lines refuse every cell box and answer their own address, here kBase + 1,
// for any point, even x = 500.
TEST(LineCells, OtherKindsHaveNoCellsAndAnswerTheirAddress) {
  LineDocument document({0x90, 0x90, 1, 0, 0, 0, 0x41, 0}, 32);
  ASSERT_TRUE(document->AddSegment(32, kBase, 0, 8, 0));
  const std::uint32_t records[] = {DizaCodeRecord(32), DizaDataRecord(2, 1, false), DizaAsciizRecord(2, 1),
                                   DizaUnicodeRecord(1)};
  for (const std::uint32_t attributes : records) {
    auto line = document.Line(kBase, attributes, kNoAddress, kBase + 1);
    CellBox box;
    EXPECT_FALSE(line->CellRect(kZone, 0, &box));
    EXPECT_EQ(line->AddressAt(kZone, 500, 25), kBase + 1);
  }
}

// --- colours -----------------------------------------------------------------

struct ColorCase {
  const char16_t* text;
  const char* colors;  // one digit per unit
};

// The 99 fill turns any unit the colour function leaves unwritten into a character that is not a
// digit, so the comparison fails instead of passing on stale values.
std::string Colors(std::u16string_view text, void (*color)(std::u16string_view, std::uint8_t*)) {
  std::vector<std::uint8_t> out(text.size(), 99);
  color(text, out.data());
  std::string digits;
  for (const std::uint8_t c : out) digits.push_back(static_cast<char>('0' + c));
  return digits;
}

// Each expected string has one digit per UTF-16 unit. The cases show that a bracketed name gets an
// index apart from its brackets ("[start]" versus "[eax]"), and that a name with '?' and '@' is
// coloured like a plain one. They also show that suffixes such as "{k1}{z}" and "{rn-sae}" follow
// their own rules.
TEST(LineColors, CodeTexts) {
  const ColorCase cases[] = {
      {u"nop", "333"},
      {u"mov          eax,00000001", "3330000000000444055555555"},
      {u"rep movsb", "333033333"},
      {u"REPNE scasb", "33333033333"},
      {u"rep", "333"},
      {u"lock add     [eax],ecx", "3333033300000666660444"},
      {u"call         ExitProcess", "333300000000077777777777"},
      {u"call         ?Foo@@YAXXZ", "333300000000077777777777"},
      {u"mov          [start],eax", "333000000000067777760444"},
      {u"fld          d,[ebp][8]", "33300000000006666666666"},
      {u"mov          fs:[0],eax", "33300000000006666660444"},
      {u"fadd         st(0),st(1)", "333300000000044444044444"},
      {u"add          eax,-5", "3330000000000444055"},
      {u"jmpf         0F000:05678", "333300000000055555555555"},
      {u"mov          spl,r8b", "33300000000004440444"},
      {u"mov          r8d,cr0", "33300000000004440444"},
      {u"add          [ebx][ecx]*8,edx", "33300000000006666666666660444"},
      {u"lea          eax,[eax][ecx]*4[4]", "33300000000004440666666666666666"},
      {u"db  E8,10,20", "330077777777"},
      {u"vaddps       zmm1{k1}{z},zmm2,zmm31", "333333" "0000000" "4444" "0440" "000" "0" "4444" "0" "44444"},
      {u"vaddps       zmm1,zmm2,zmm3,{rn-sae}", "333333" "0000000" "4444" "0" "4444" "0" "4444" "0" "00000000"},
      {u"kmovw        k1,k2", "333330000000044044"},
      {u"vpxor        xmm16,xmm17,xmm3", "33333000000004444404444404444"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(StringW(c.text).ToUtf8());
    EXPECT_EQ(Colors(c.text, ColorCodeText), c.colors);
  }
}

// Lower-case names are accepted, and so are "CR1" and "DR4" in upper case. "EAX", "TR0", "r16",
// "xmm32", "k8", a bare "st" and the empty name are all refused.
TEST(LineColors, RegisterNames) {
  for (const char16_t* name : {u"al", u"spl", u"dil", u"ax", u"r15w", u"eax", u"r9d", u"rax", u"r8", u"es", u"gs",
                               u"st(0)", u"st(7)", u"mm7", u"xmm15", u"xmm16", u"ymm31", u"zmm0", u"zmm31", u"k0",
                               u"k7", u"cr0", u"CR1", u"cr8", u"dr7", u"DR4"}) {
    EXPECT_TRUE(IsRegisterName(name)) << StringW(name).ToUtf8();
  }
  for (const char16_t* name : {u"", u"e", u"EAX", u"r16", u"tr6", u"TR0", u"?", u"st", u"xmm32", u"k8", u"start"}) {
    EXPECT_FALSE(IsRegisterName(name)) << StringW(name).ToUtf8();
  }
}

// "-1" alone gets the same indexes as the directive in the other cases, so the first word is
// coloured by its place rather than by its content.
TEST(LineColors, DataTexts) {
  const ColorCase cases[] = {
      {u"dd  00000001, 00000002", "3300555555550555555555"},
      {u"db  81", "330055"},
      {u"dw      -1,    256", "330000005505555555"},
      {u"-1", "33"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(StringW(c.text).ToUtf8());
    EXPECT_EQ(Colors(c.text, ColorDataText), c.colors);
  }
}

// Each line object colours its own text: code and data by their rules, the
// other kinds all 0.
TEST(LineColors, LinesColourTheirText) {
  // The same eight bytes serve every kind. The code line at kBase expects the same digits as the
  // ColorCodeText case for "mov eax,00000001", while the data and string lines start at kBase + 5.
  LineDocument document({0xB8, 1, 0, 0, 0, 0x41, 0x42, 0x43}, 32);
  ASSERT_TRUE(document->AddSegment(32, kBase, 0, 8, 0));
  struct Case {
    std::uint32_t attributes;
    Address line;
    const char* colors;
  };
  for (const Case& c : {Case{DizaCodeRecord(32), kBase, "3330000000000444055555555"},
                        Case{DizaDataRecord(0, 2, false), kBase + 5, "3300550555"}, Case{kDizaDumpRecord, kBase, "00000000"},
                        Case{DizaAsciizRecord(3, 1), kBase + 5, "00000"}}) {
    auto line = document.Line(c.line, c.attributes, kBase + 8, c.line);
    line->MakeText();
    // The buffer is sized after MakeText so it matches the text, and the 99 fill again exposes any
    // unit TextColors skips.
    std::vector<std::uint8_t> out(line->Text().size(), 99);
    line->TextColors(out.data());
    std::string digits;
    for (const std::uint8_t x : out) digits.push_back(static_cast<char>('0' + x));
    EXPECT_EQ(digits, c.colors) << Utf8(line->Text());
  }
}

}  // namespace
}  // namespace kv::testing_listing
