// Make of every maker kind over one document: the records it leaves (lines
// cut at both ends, the old region resuming, dump after dump, element
// counts and lines of data, strings), its log lines in both forms, and the
// refusals, which leave the table as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

// Code 1000-1100, data 2000-2100, code 3000-3100.
//   1000 90 | 1001 B8 00 05 00 00 | 1006 B8 00 00 00 00 | 100B C3 | nops
//   2000 nops | 2020 "ab" CR LF "cd" 0 | 2030 L"A" LF 0 | 2038 L"A" TAB 0
//   2040 "x" to 2080 | then bytes i & FF
std::vector<std::uint8_t> StandardBytes() {
  // The three segments take 0x100 file bytes each, in order, so file offset 0x100 is address
  // 0x2000 and offset 0x200 is address 0x3000. Every byte not written below stays 0x90.
  std::vector<std::uint8_t> bytes(0x300, 0x90);
  const std::uint8_t code[] = {0x90, 0xB8, 0x00, 0x05, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x00, 0xC3};
  // Copied to offset 0, these twelve bytes occupy 0x1000-0x100B, and the rest of the first code
  // segment keeps the 0x90 fill.
  std::copy(std::begin(code), std::end(code), bytes.begin());
  // The cast keeps the low byte of the offset, so address 0x2080 holds 0x80 and 0x20FF holds 0xFF.
  for (std::size_t i = 0x180; i < 0x200; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // This run covers 0x2040-0x207F and overlaps neither the loop above nor the strings below.
  for (std::size_t i = 0x140; i < 0x180; ++i) bytes[i] = 'x';
  const std::uint8_t strings[] = {0x61, 0x62, 0x0D, 0x0A, 0x63, 0x64, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90,
                                  0x90, 0x90, 0x90, 0x90, 0x41, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x90, 0x90,
                                  0x41, 0x00, 0x09, 0x00, 0x00, 0x00};
  // The thirty string bytes land at 0x2020-0x203D and end before the 'x' run at 0x2040; the 0x90
  // bytes inside the table fill the gaps between strings.
  std::copy(std::begin(strings), std::end(strings), bytes.begin() + 0x120);
  return bytes;
}

// Registers the layout of StandardBytes and expects each registration to succeed. A codeSize of 0
// leaves out both code segments, so only the data segment at 0x2000 is added. The flags go to
// MakerDocument.
class StandardDocument : public MakerDocument {
 public:
  explicit StandardDocument(std::int32_t codeSize = 32, std::uint32_t flags = 0)
      : MakerDocument(StandardBytes(), codeSize, flags) {
    if (codeSize != 0) {
      EXPECT_TRUE(Code(0x1000, 0, 0x100));
    }
    EXPECT_TRUE(Data(0x2000, 0x100, 0x100));
    if (codeSize != 0) {
      EXPECT_TRUE(Code(0x3000, 0x200, 0x100));
    }
    // Drops the lines logged while the segments were added, so each case's expected log holds only
    // the lines of its own make.
    ForgetLog();
  }
};

// The table a StandardDocument starts with: one record at each segment start (kCode32 for the code
// segments, kDump for the data segment) and an end mark 0x100 later.
const Records kBase = {{0x1000, kCode32}, {0x1100, kEnd}, {0x2000, kDump},
                       {0x2100, kEnd},    {0x3000, kCode32}, {0x3100, kEnd}};

// kBase with the records of one segment replaced.
Records With(Address segment, Records records) {
  Records out;
  for (const auto& r : kBase) {
    // The test is inclusive at both ends, so both the segment's start record and its end mark at
    // segment + 0x100 are dropped. This is why every replacement list repeats its own end mark,
    // such as {0x2100, kEnd} for With(0x2000, ...).
    if (r.first < segment || r.first > segment + 0x100) out.push_back(r);
  }
  out.insert(out.end(), records.begin(), records.end());
  // Pairs compare by address first, so the merged list comes out in ascending address order, the
  // order the snapshots are compared in.
  std::sort(out.begin(), out.end());
  return out;
}

// The first five kinds each have a maker class of their own; kByte to kQword are the data makers,
// built as BMakerData so that a format can be set.
enum class Kind { kCode, kDump, kByteline, kByte, kWord, kDword, kQword, kAsciiz, kUnicode };

// One call of Make and what it must leave behind: the result, the table's records as Snapshot
// returns them, and the lines logged.
struct MakeCase {
  const char* name;
  Kind kind;
  Address start;
  // Passed to Make as given. A value of -1 makes an unbounded make: one instruction for code, the
  // region's end for a dump, the terminator for a string. The logged end is start + count - 1, so
  // a count of 0 at 0x1003 logs 1003-1002 and a count of -2 at 0x10F0 logs 10F0-10ED.
  std::int64_t count;
  bool result;
  Records expected;
  std::vector<std::string> log;
  // The per-line number in it is capped by the element count: 255 over 0x100 bytes gives 128 words
  // per line, and 0 gives 1.
  std::uint32_t format = 1;        // data makers
  std::uint32_t bytesPerLine = 8;  // byte lines
  // Written to the CodeMakeShift option before the maker is built. Only the byte-budget case sets
  // it, to 4, and there the code make logs 1001-100F.
  std::int32_t codeMakeShift = 0;
};

// Builds the maker a case names. Data makers receive the case's format through SetFormat before
// they are returned; the other kinds never see it.
std::unique_ptr<BMaker> MakerOf(FileDocument& document, const MakeCase& c) {
  switch (c.kind) {
    case Kind::kCode: return std::make_unique<MakerCode>(document);
    case Kind::kDump: return std::make_unique<MakerDump>(document);
    case Kind::kByteline: return std::make_unique<MakerByteline>(document, c.bytesPerLine);
    case Kind::kAsciiz: return std::make_unique<MakerAsciiz>(document);
    case Kind::kUnicode: return std::make_unique<MakerUnicode>(document);
    default: break;
  }
  std::unique_ptr<BMakerData> data;
  if (c.kind == Kind::kByte) data = std::make_unique<MakerByte>(document);
  if (c.kind == Kind::kWord) data = std::make_unique<MakerWord>(document);
  if (c.kind == Kind::kDword) data = std::make_unique<MakerDword>(document);
  if (c.kind == Kind::kQword) data = std::make_unique<MakerQword>(document);
  // The switch returns for every kind except the four data kinds, and each of those sets data, so
  // data is not null here.
  data->SetFormat(c.format);
  return data;
}

// The record of the four-byte string 'ab' CR LF at 0x2020, which both Asciiz cases starting there
// expect. The two-string case then finds 'cd' and its zero as a three-byte string at 0x2024.
constexpr std::uint32_t kAsciiz4 = DizaAsciizRecord(4, 1);

TEST(MakerMakeTest, RecordsAndLinesOfEveryKind) {
  // Each case reads as name, kind, start, count, result, records and log, followed by the optional
  // format, bytes per line and shift. Refusal cases expect kBase unchanged and a log line naming
  // the reason.
  const std::vector<MakeCase> cases = {
      {"code in the middle of a dump line: the line's start stays dump", Kind::kCode, 0x2005, 3, true,
       With(0x2000, {{0x2000, kDump}, {0x2005, kCode32}, {0x2008, kDump}, {0x2100, kEnd}}), {"Code(2005-2007)"}},
      {"code over the middle of instructions: both cut, the old region resumes", Kind::kCode, 0x1003, 5, true,
       With(0x1000, {{0x1000, kCode32}, {0x1001, kDump}, {0x1003, kCode32}, {0x1008, kDump}, {0x100B, kCode32},
                     {0x1100, kEnd}}),
       {"Code(1003-1007)"}},
      {"a Code command makes one instruction", Kind::kCode, 0x1001, -1, true,
       With(0x1000, {{0x1000, kCode32}, {0x1001, kCode32}, {0x1006, kCode32}, {0x1100, kEnd}}), {"Code(1001-1005)"}},
      {"a byte budget of 15 ends after the instruction that reaches it", Kind::kCode, 0x1001, -1, true,
       With(0x1000, {{0x1000, kCode32}, {0x1001, kCode32}, {0x1010, kCode32}, {0x1100, kEnd}}), {"Code(1001-100F)"},
       1, 8, 4},
      {"code with a count leaves out an instruction crossing its end", Kind::kCode, 0x1001, 7, true,
       With(0x1000, {{0x1000, kCode32}, {0x1001, kCode32}, {0x1006, kCode32}, {0x1100, kEnd}}), {"Code(1001-1005)"}},
      {"dump right after a dump: no record at the line start", Kind::kDump, 0x2005, 3, true,
       With(0x2000, {{0x2000, kDump}, {0x2005, kDump}, {0x2008, kDump}, {0x2100, kEnd}}), {"Dump(2005-2007)"}},
      {"dump inside an instruction: its first bytes become dump", Kind::kDump, 0x1003, 2, true,
       With(0x1000, {{0x1000, kCode32}, {0x1001, kDump}, {0x1003, kDump}, {0x1005, kDump}, {0x1006, kCode32},
                     {0x1100, kEnd}}),
       {"Dump(1003-1004)"}},
      {"dump without a count runs to the region's end", Kind::kDump, 0x1006, -1, true,
       With(0x1000, {{0x1000, kCode32}, {0x1006, kDump}, {0x1100, kEnd}}), {"Dump(1006-10FF)"}},
      {"words over 7 bytes are 3 words", Kind::kWord, 0x2010, 7, true,
       With(0x2000, {{0x2000, kDump}, {0x2010, DizaDataRecord(1, 4, false)}, {0x2016, kDump}, {0x2100, kEnd}}),
       {"Word(2010-2015)"}, 4},
      {"one element has one per line", Kind::kDword, 0x2010, -1, true,
       With(0x2000, {{0x2000, kDump}, {0x2010, DizaDataRecord(2, 1, false)}, {0x2014, kDump}, {0x2100, kEnd}}),
       {"Dword(2010-2013)"}, 255},
      {"255 per line gives 255 bytes", Kind::kByte, 0x2000, 0x100, true,
       With(0x2000, {{0x2000, DizaDataRecord(0, 255, false)}, {0x2100, kEnd}}), {"Byte(2000-20FF)"}, 255},
      {"255 per line gives 128 words", Kind::kWord, 0x2000, 0x100, true,
       With(0x2000, {{0x2000, DizaDataRecord(1, 128, false)}, {0x2100, kEnd}}), {"Word(2000-20FF)"}, 255},
      {"255 per line gives 64 dwords", Kind::kDword, 0x2000, 0x100, true,
       With(0x2000, {{0x2000, DizaDataRecord(2, 64, false)}, {0x2100, kEnd}}), {"Dword(2000-20FF)"}, 255},
      {"255 per line gives 32 qwords", Kind::kQword, 0x2000, 0x100, true,
       With(0x2000, {{0x2000, DizaDataRecord(3, 32, false)}, {0x2100, kEnd}}), {"Qword(2000-20FF)"}, 255},
      {"0 per line gives 1", Kind::kWord, 0x2000, 0x10, true,
       With(0x2000, {{0x2000, DizaDataRecord(1, 1, false)}, {0x2010, kDump}, {0x2100, kEnd}}), {"Word(2000-200F)"}, 0},
      {"an explicit big-endian signed decimal format", Kind::kWord, 0x2000, 0x10, true,
       With(0x2000, {{0x2000, DizaDataRecord(1, 8, true) | kDizaOwnFormat | kDizaDecimal | kDizaSigned},
                     {0x2010, kDump}, {0x2100, kEnd}}),
       {"Word(2000-200F)"}, 8u | kRunFormatBigEndian | kRunFormatExplicit | kRunFormatDecimal | kRunFormatSigned},
      {"decimal without the explicit bit stays the options' choice", Kind::kWord, 0x2000, 0x10, true,
       With(0x2000, {{0x2000, DizaDataRecord(1, 8, false)}, {0x2010, kDump}, {0x2100, kEnd}}), {"Word(2000-200F)"},
       8u | kRunFormatDecimal},
      {"byte lines", Kind::kByteline, 0x2010, 0x20, true,
       With(0x2000, {{0x2000, kDump}, {0x2010, DizaBytelineRecord(8)}, {0x2030, kDump}, {0x2100, kEnd}}),
       {"Byteline one line length: 8", "Byteline(2010-202F)"}},
      {"byte lines are whole lines", Kind::kByteline, 0x2010, 0x13, true,
       With(0x2000, {{0x2000, kDump}, {0x2010, DizaBytelineRecord(6)}, {0x2022, kDump}, {0x2100, kEnd}}),
       {"Byteline one line length: 6", "Byteline(2010-2021)"}, 1, 6},
      {"the two-string Asciiz example", Kind::kAsciiz, 0x2020, -1, true,
       With(0x2000, {{0x2000, kDump}, {0x2020, kAsciiz4}, {0x2024, DizaAsciizRecord(3, 1)}, {0x2027, kDump},
                     {0x2100, kEnd}}),
       {"Asciiz(2020-2023)", "Asciiz(2024-2026)"}},
      {"an Asciiz selection ends at its last byte", Kind::kAsciiz, 0x2020, 4, true,
       With(0x2000, {{0x2000, kDump}, {0x2020, kAsciiz4}, {0x2024, kDump}, {0x2100, kEnd}}), {"Asciiz(2020-2023)"}},
      {"a UTF-16 string with its terminator", Kind::kUnicode, 0x2030, -1, true,
       With(0x2000, {{0x2000, kDump}, {0x2030, DizaUnicodeRecord(3)}, {0x2036, kDump}, {0x2100, kEnd}}),
       {"Unicode(2030-2035)"}},
      {"a selected UTF-16 string may hold any unit", Kind::kUnicode, 0x2038, 6, true,
       With(0x2000, {{0x2000, kDump}, {0x2038, DizaUnicodeRecord(3)}, {0x203E, kDump}, {0x2100, kEnd}}),
       {"Unicode(2038-203D)"}},
      // Refusals: the table stays as it was.
      {"zero space", Kind::kCode, 0x1003, 0, false, kBase, {"Code(1003-1002) zero space"}},
      {"invalid address", Kind::kDump, 0x1800, -1, false, kBase, {"Dump(1800) invalid address"}},
      {"segments mismatch", Kind::kDump, 0x10F0, 0x20, false, kBase, {"Dump(10F0-110F) segments mismatch"}},
      {"a negative count", Kind::kDump, 0x10F0, -2, false, kBase, {"Dump(10F0-10ED) segments mismatch"}},
      {"no space past the segment", Kind::kDword, 0x10FE, -1, false, kBase, {"Dword(10FE) no space"}},
      {"no space below one element", Kind::kWord, 0x2010, 1, false, kBase, {"Word(2010-2010) no space"}},
      {"no space for 0 bytes a line", Kind::kByteline, 0x2010, 0x20, false, kBase,
       {"Byteline(2010-202F) no space"}, 1, 0},
      {"no space for lines over 65535 bytes", Kind::kByteline, 0x2010, 0x20, false, kBase,
       {"Byteline(2010-202F) no space"}, 1, 0x10000},
      {"no valid UTF-16 without a selection", Kind::kUnicode, 0x2038, -1, false, kBase,
       {"Unicode(2038) no valid unicode stringz"}},
      {"an instruction crossing the count's end leaves no code", Kind::kCode, 0x1003, 4, false, kBase,
       {"Code(1003-1006) no space"}},
      {"a string cut at its region's end", Kind::kAsciiz, 0x10FF, -1, true,
       With(0x1000, {{0x1000, kCode32}, {0x10FF, DizaAsciizRecord(1, 1)}, {0x1100, kEnd}}), {"Asciiz(10FF-10FF)"}},
  };
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh document, so no case sees the records or log lines of an earlier one.
    StandardDocument doc;
    // Guards the starting point, since a failed setup would make every expected table below wrong.
    ASSERT_EQ(doc.Snapshot(), kBase);
    doc.Doc().GetOptions().File.CodeMakeShift.Set(c.codeMakeShift);
    std::unique_ptr<BMaker> maker = MakerOf(doc.Doc(), c);
    EXPECT_EQ(maker->Make(c.start, c.count), c.result);
    // The maker is destroyed before the table and log are read, so anything it does on destruction
    // is part of what is compared.
    maker.reset();
    EXPECT_EQ(doc.Snapshot(), c.expected);
    EXPECT_EQ(doc.Log(), c.log);
  }
}

}  // namespace
}  // namespace kv::testing_maker
