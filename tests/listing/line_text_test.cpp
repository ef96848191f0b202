// Body texts of every line kind: dump, byte lines, data, strings in each code
// page, and code, including an instruction cut by the end of its segment.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "line_test_support.h"
#include "listing/diza_bodyline_data.h"

namespace kv::testing_listing {
namespace {

// Every case's segment starts here at file offset 0, so byte i of the case lies at kBase + i.
constexpr Address kBase = 0x1000;

// One row of the table: the test builds a document from bytes, places one region record at kBase,
// makes its line at the given address and compares length and text.
struct TextCase {
  const char* name;
  std::vector<std::uint8_t> bytes;  // the segment's file bytes from kBase
  std::int32_t codeSize;            // of the document (0: data)
  std::uint32_t attributes;         // the region record at kBase
  Address regionEnd;                // the next record, or kNoAddress
  Address line;                     // the line's address
  int stringCodepage;               // the document's StringCodepage index
  std::int32_t length;              // expected line length
  const char* text;                 // expected text (UTF-8)
};

// Sixteen bytes mixing printable ASCII, control bytes and upper-half bytes, so one full dump line
// shows each mapping in both code pages.
std::vector<std::uint8_t> Dump16() {
  return {0x41, 0x42, 0x00, 0xFF, 0x20, 0x7E, 0x1F, 0x80, 0xE9, 0xB0, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
}

std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> unit, int times) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// Worked rows: "dump cut at next record" ends the region at kBase+5, so the line is 5 bytes. In
// "dump second line" 20 bytes leave 4 for the line at kBase+16. "data cut keeps whole elements"
// has length 6 but shows only the one whole dword. A code line cut by a record keeps its full
// text, while one cut by the segment end falls back to db bytes.
const TextCase kTextCases[] = {
    // Dump: bytes below 0x20 are ".", the rest in the ANSI or OEM page.
    {"dump ansi", Dump16(), 0, kDizaDumpRecord, kNoAddress, kBase, 0, 16, "AB.\u00FF ~.\u20AC\u00E9\u00B0012345"},
    {"dump oem", Dump16(), 0, kDizaDumpRecord, kNoAddress, kBase, 1, 16, "AB.\u00A0 ~.\u00C7\u0398\u2591012345"},
    {"dump utf8 option reads ansi", Dump16(), 0, kDizaDumpRecord, kNoAddress, kBase, 2, 16,
     "AB.\u00FF ~.\u20AC\u00E9\u00B0012345"},
    {"dump cut at next record", Dump16(), 0, kDizaDumpRecord, kBase + 5, kBase, 0, 5, "AB.\u00FF "},
    {"dump second line", Repeat({0x61}, 20), 0, kDizaDumpRecord, kNoAddress, kBase + 16, 0, 4, "aaaa"},
    // Byte lines: "-" before every fourth byte.
    {"byteline 6", {0, 1, 2, 3, 4, 5}, 0, DizaBytelineRecord(6), kNoAddress, kBase, 0, 6, "00 01 02 03-04 05"},
    {"byteline 9", {0xA0, 1, 2, 3, 4, 5, 6, 7, 0xFF}, 0, DizaBytelineRecord(9), kNoAddress, kBase, 0, 9,
     "A0 01 02 03-04 05 06 07-FF"},
    {"byteline 1", {0x7F}, 0, DizaBytelineRecord(1), kNoAddress, kBase, 0, 1, "7F"},
    // Data lines.
    {"three dwords", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 0, DizaDataRecord(2, 3, false), kNoAddress, kBase, 0, 12,
     "dd  00000001, 00000002, 00000003"},
    {"one byte", {0x81}, 0, DizaDataRecord(0, 1, false), kNoAddress, kBase, 0, 1, "db  81"},
    {"big-endian word", {0x34, 0x12}, 0, DizaDataRecord(1, 1, true), kNoAddress, kBase, 0, 2, "dw  3412"},
    {"little-endian word", {0x34, 0x12}, 0, DizaDataRecord(1, 1, false), kNoAddress, kBase, 0, 2, "dw  1234"},
    {"qword", {0, 0, 0, 0, 1, 0, 0, 0}, 0, DizaDataRecord(3, 1, false), kNoAddress, kBase, 0, 8,
     "dq  00000001`00000000"},
    {"signed decimal words padded", {0xFF, 0xFF, 0x00, 0x01}, 0,
     DizaDataRecord(1, 2, false) | kDizaOwnFormat | kDizaDecimal | kDizaSigned, kNoAddress, kBase, 0, 4,
     "dw      -1,    256"},
    {"unsigned decimal alone unpadded", {0xFF, 0xFF}, 0, DizaDataRecord(1, 1, false) | kDizaOwnFormat | kDizaDecimal,
     kNoAddress, kBase, 0, 2, "dw  65535"},
    {"signed hex", {0xFE, 0x05}, 0, DizaDataRecord(0, 2, false) | kDizaOwnFormat | kDizaSigned, kNoAddress, kBase, 0,
     2, "db  -02,  05"},
    {"bits form", {0x81}, 0, DizaDataRecord(0, 1, false) | kDizaBitsForm, kNoAddress, kBase, 0, 1, "db  10000001"},
    {"bits of a big-endian word", {0x01, 0x80}, 0, DizaDataRecord(1, 1, true) | kDizaBitsForm, kNoAddress, kBase, 0,
     2, "dw  00000001-10000000"},
    {"data cut keeps whole elements", {1, 0, 0, 0, 2, 0, 0, 0}, 0, DizaDataRecord(2, 4, false), kBase + 6, kBase, 0,
     6, "dd  00000001"},
    {"zero elements per line is one", {7, 0, 9, 0}, 0, DizaDataRecord(1, 0, false), kNoAddress, kBase + 2, 0, 2,
     "dw  0009"},
    // 8-bit strings: the record's code page, else the document's.
    {"asciiz ansi", {0x48, 0x69, 0x0D, 0x0A, 0x00}, 0, DizaAsciizRecord(5, 1), kNoAddress, kBase, 0, 5,
     "'Hi',13,10,0"},
    {"asciiz starts with a number", {0x0A, 0x41, 0x42}, 0, DizaAsciizRecord(3, 1), kNoAddress, kBase, 0, 3,
     "10,'AB'"},
    {"asciiz ansi upper half", {0x80, 0xE9, 0x09, 0x00}, 0, DizaAsciizRecord(4, 1), kNoAddress, kBase, 0, 4,
     "'\u20AC\u00E9\t',0"},
    {"asciiz oem through ansi", {0x82, 0xB0, 0x61}, 0, DizaAsciizRecord(3, 2), kNoAddress, kBase, 0, 3,
     "'\u00E9?a'"},
    {"asciiz utf8", {0xC3, 0xA9, 0x41, 0x0D, 0x00}, 0, DizaAsciizRecord(5, 3), kNoAddress, kBase, 0, 5,
     "\"\u00E9A\",13,0"},
    {"asciiz record page wins over option", {0xE9}, 0, DizaAsciizRecord(1, 1), kNoAddress, kBase, 2, 1,
     "'\u00E9'"},
    {"asciiz without page takes oem option", {0x82}, 0, DizaAsciizRecord(1, 0), kNoAddress, kBase, 1, 1,
     "'\u00E9'"},
    {"asciiz without page takes utf8 option", {0xE2, 0x82, 0xAC}, 0, DizaAsciizRecord(3, 0), kNoAddress, kBase, 2,
     3, "\"\u20AC\""},
    {"asciiz only numbers", {0x0D, 0x0A, 0x00}, 0, DizaAsciizRecord(3, 1), kNoAddress, kBase, 0, 3, "13,10,0"},
    {"asciiz cut at next record", {0x41, 0x42, 0x43, 0x00}, 0, DizaAsciizRecord(4, 1), kBase + 2, kBase, 0, 2,
     "'AB'"},
    // UTF-16 strings.
    {"unicode", {0x41, 0x00, 0x0A, 0x00, 0x00, 0x00}, 0, DizaUnicodeRecord(3), kNoAddress, kBase, 0, 6,
     "L\"A\",10,0"},
    {"unicode runs", {0x00, 0x00, 0xAC, 0x20, 0x42, 0x00, 0x0D, 0x00, 0x43, 0x00}, 0, DizaUnicodeRecord(5),
     kNoAddress, kBase, 0, 10, "0,L\"\u20ACB\",13,L\"C\""},
    // Code.
    {"instruction", {0xB8, 0x01, 0x00, 0x00, 0x00}, 32, DizaCodeRecord(32), kNoAddress, kBase, 0, 5,
     "mov          eax,00000001"},
    {"instruction cut by segment end", {0xE8, 0x10, 0x20}, 32, DizaCodeRecord(32), kNoAddress, kBase, 0, 3,
     "db  E8,10,20"},
    {"one byte left", {0x90, 0x0F}, 32, DizaCodeRecord(32), kNoAddress, kBase + 1, 0, 1, "db  0F"},
    {"instruction cut by a record keeps its text", {0xB8, 0x01, 0x00, 0x00, 0x00}, 32, DizaCodeRecord(32),
     kBase + 2, kBase, 0, 2, "mov          eax,00000001"},
};

// Google Test prints a parameter through this, so a failing case shows its name instead of raw
// bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class LineTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LineTextTest, TextAndLength) {
  const TextCase& c = GetParam();
  LineDocument document(c.bytes, c.codeSize);
  ASSERT_TRUE(document.Started());
  // The last argument 0 adds no virtual part, so every byte of the line can be compared with
  // c.bytes.
  ASSERT_TRUE(document->AddSegment(c.codeSize, kBase, 0, static_cast<std::int64_t>(c.bytes.size()), 0));
  // The option is set after the document opens and before the line is made. The string rows show
  // that a nonzero record code page still wins over it.
  document->GetOptions().File.StringCodepage.SetIndex(c.stringCodepage);
  std::unique_ptr<BDizaBodyLine> line = document.Line(kBase, c.attributes, c.regionEnd, c.line);
  ASSERT_NE(line, nullptr);
  // Length is checked before MakeText, so it cannot depend on the text having been built.
  EXPECT_EQ(line->LineLength(), c.length);
  line->MakeText();
  EXPECT_EQ(Utf8(line->Text()), c.text);
  // Bytes() starts at the line's address, so byte i maps to index c.line - kBase + i of the case's
  // bytes.
  for (std::int32_t i = 0; i < line->LineLength(); ++i) {
    EXPECT_EQ(line->Bytes()[i], c.bytes[static_cast<std::size_t>(c.line - kBase + i)]) << "byte " << i;
  }
  // Beyond the line the buffer must hold kByteSlack zeros even where the file continues. In "dump
  // cut at next record", bytes 0x7E onward follow the cut but must not show up here.
  for (int i = 0; i < BDizaBodyLine::kByteSlack; ++i) EXPECT_EQ(line->Bytes()[line->LineLength() + i], 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                           // Parameter names may hold only letters, digits and underscores, so
                           // "dump ansi" becomes "dump_ansi".
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A call cut by the end of its segment: E8 10 20 30 40 with two bytes
// past the segment's end, the segment being followed by another one.
TEST(LineTextCut, CallCutBySegmentEndShowsTheBytesLeft) {
  // The first segment holds the first five bytes and the second the last three. The call at
  // kBase+2 needs five bytes but has three before the first segment's end, and 30 40 in the next
  // segment are not used.
  LineDocument document({0x90, 0x90, 0xE8, 0x10, 0x20, 0x30, 0x40, 0x90}, 32);
  ASSERT_TRUE(document->AddSegment(32, kBase, 0, 5, 0));
  ASSERT_TRUE(document->AddSegment(32, kBase + 5, 5, 3, 0));
  std::unique_ptr<BDizaBodyLine> line = document.Line(kBase, DizaCodeRecord(32), kBase + 5, kBase + 2);
  EXPECT_EQ(line->LineLength(), 3);
  line->MakeText();
  EXPECT_EQ(Utf8(line->Text()), "db  E8,10,20");
}

// A line outside every segment, or at its region's end, has no bytes.
TEST(LineTextCut, NoLengthOutsideTheRegion) {
  LineDocument document({1, 2, 3, 4}, 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 4, 0));
  // The line sits at the region's end kBase+4, so it has no bytes.
  EXPECT_EQ(document.Line(kBase, kDizaDumpRecord, kBase + 4, kBase + 4)->LineLength(), 0);
  EXPECT_EQ(document.Line(kBase, kDizaDumpRecord, kBase + 2, kBase + 2)->LineLength(), 0);
  // Address 0x10 lies in no segment.
  EXPECT_EQ(document.Line(kBase, kDizaDumpRecord, kNoAddress, 0x10)->LineLength(), 0);
  std::unique_ptr<BDizaBodyLine> line = document.Line(kBase, kDizaDumpRecord, kNoAddress, 0x10);
  line->MakeText();
  EXPECT_EQ(line->Text(), u"");
}

// The data line of the listing carries the type prefix; without it (the data
// display pane) the elements stand alone.
TEST(LineTextData, TypePrefixCanBeCleared) {
  LineDocument document({0xFF, 0xFF, 0xFF, 0xFF}, 0);
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 4, 0));
  // These options apply to a record without its own format, which is why the dword FFFFFFFF reads
  // as -1.
  document->GetOptions().File.DataDecimal.Set(true);
  document->GetOptions().File.DataSigned.Set(true);
  std::unique_ptr<BDizaBodyLine> line = document.Line(kBase, DizaDataRecord(2, 1, false), kNoAddress, kBase);
  // Only the data line type has SetTypePrefix, so the cast must succeed for a data record.
  auto* data = dynamic_cast<DizaBodylineData*>(line.get());
  ASSERT_NE(data, nullptr);
  line->MakeText();
  EXPECT_EQ(Utf8(line->Text()), "dd  -1");
  data->SetTypePrefix(false);
  line->MakeText();
  EXPECT_EQ(Utf8(line->Text()), "-1");
}

// The virtual part of a segment comes from the parser.
TEST(LineTextData, VirtualBytesComeFromTheParser) {
  LineDocument document({0x11, 0x22}, 0);
  // Two file bytes plus a virtual part; the four-byte line reads 11 22 and then two bytes of
  // LineDocument's 0xCC fill.
  ASSERT_TRUE(document->AddSegment(0, kBase, 0, 2, 6));
  std::unique_ptr<BDizaBodyLine> line = document.Line(kBase, DizaBytelineRecord(4), kNoAddress, kBase);
  line->MakeText();
  EXPECT_EQ(Utf8(line->Text()), "11 22 CC CC");
}

}  // namespace
}  // namespace kv::testing_listing
