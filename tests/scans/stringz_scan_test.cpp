// The string scan: the backward sweep's rules on small data, the passes per
// segment with the first-entry rule, and the scan stopping when the document
// closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/parse_record.h"
#include "refer_test_support.h"
#include "scans/string_tables.h"

namespace kv {
namespace {

using testing_scan::ScanDocument;
using Bytes = std::vector<std::uint8_t>;

// Copies the characters as bytes and adds no terminator, so a zero must be joined with Cat. A
// std::string with an appended zero character keeps that zero, because the string's length counts
// it: "Hello World" plus the zero gives 12 bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Writes each unit little-endian, low byte first, and adds no terminator: u'A' becomes 41 00.
Bytes Utf16(const std::u16string& s) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

// One found string: its byte offset in the scanned data and its length, the terminating zero
// included when there is one. The length is in bytes for the 8-bit sweep and in units for the
// UTF-16 sweep. The defaulted == and PrintTo let EXPECT_EQ compare whole vectors and print them as
// {offset,length}.
struct Hit {
  std::int64_t offset;
  std::int32_t length;
  friend bool operator==(const Hit&, const Hit&) = default;
};

void PrintTo(const Hit& h, std::ostream* os) { *os << "{" << h.offset << "," << h.length << "}"; }

// Reads the hits from the last index down to the first. The expected lists below are in ascending
// offsets, so the scan keeps its hits with the highest offset first.
std::vector<Hit> HitsOf(const ScanStringzThread& scan) {
  std::vector<Hit> hits;
  for (int i = scan.Hits().Count() - 1; i >= 0; --i) hits.push_back({scan.Hits().At(i).offset, scan.Hits().At(i).length});
  return hits;
}

class StringzSweep : public ::testing::Test {
 protected:
  // The sweeps are handed their data directly, so the document's own sixteen zero bytes and zero
  // flags never reach them. One fixture serves every case and later cases expect no hits, so each
  // Scan call must replace the previous call's hits.
  ScanDocument doc_{Bytes(16, 0), 0, 0};
  std::vector<Hit> Bytes8(const Bytes& data) {
    doc_.Strings().ScanBytes(data.data(), static_cast<std::int64_t>(data.size()));
    return HitsOf(doc_.Strings());
  }
  std::vector<Hit> Units(const Bytes& data) {
    doc_.Strings().ScanUnits(data.data(), static_cast<std::int64_t>(data.size()));
    return HitsOf(doc_.Strings());
  }
};

struct SweepCase {
  const char* name;
  Bytes data;
  std::vector<Hit> hits;
};

TEST_F(StringzSweep, EightBitRules) {
  // Three non-text bytes put the string after other data, where the minimum differs: eight
  // characters with a zero are a hit there, but at offset 0 eight are not and nine are. A run
  // ended by a non-zero non-text byte, such as 01 or a tab, is dropped. A run reaching the last
  // byte counts without a zero (10 bytes at offset 3). In the first tab case the text after the
  // tab starts at 3 + 10 + 1 = 14 and holds ten characters plus the zero, so its length is 11.
  const Bytes lead = {0x90, 0x00, 0x00};
  const std::vector<SweepCase> cases = {
      {"eleven characters and a zero", Text(std::string("Hello World") + '\0'), {{0, 12}}},
      {"seven after other bytes", Cat({lead, Text("abcdefg"), {0}}), {}},
      {"eight after other bytes", Cat({lead, Text("abcdefgh"), {0}}), {{3, 9}}},
      {"eight at the very start", Cat({Text("abcdefgh"), {0, 0x90}}), {}},
      {"nine at the very start", Cat({Text("abcdefghi"), {0, 0x90}}), {{0, 10}}},
      {"01 before 00", Cat({lead, Text("abcdefghij"), {1, 0}}), {}},
      {"runs to the last byte", Cat({lead, Text("abcdefghij")}), {{3, 10}}},
      {"tab, part before it not terminated", Cat({lead, Text("abcdefghij\tklmnopqrst"), {0}}), {{14, 11}}},
      {"tab after a terminated part", Cat({lead, Text("abcdefghij"), {0}, Text("\tklmnopqrst"), {0}}),
       {{3, 11}, {15, 11}}},
      {"bytes 80-FF are not text", Cat({lead, Text("abcd"), {0xC0, 0xE0}, Text("efgh"), {0}}), {}},
      {"two strings in order", Cat({lead, Text("first string"), {0}, Text("second string"), {0, 0}}),
       {{3, 13}, {16, 14}}},
      {"too short data", Text("abcdefgh"), {}},
      {"nine bytes without zero", Text("abcdefghi"), {{0, 9}}},
  };
  // Each case's name is printed beside any failure.
  for (const SweepCase& c : cases) EXPECT_EQ(Bytes8(c.data), c.hits) << c.name;
}

TEST_F(StringzSweep, Utf16Rules) {
  // Ten Cyrillic units around one space, eleven units in all. With the zero unit the hit is 12
  // units long, while its offset, 2, is in bytes.
  const Bytes russian = Utf16(u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\u0451");
  const std::vector<SweepCase> cases = {
      {"Cyrillic text", Cat({{0x90, 0x90}, russian, {0, 0}}), {{2, 12}}},
      {"Latin text, odd byte at the end ignored", Cat({Utf16(u"Hello World"), {0, 0, 0x41}}), {{0, 12}}},
      {"a unit outside the table splits the text", Cat({{1, 1}, Utf16(u"abcd\u0141efghijkl"), {0, 0}}), {{12, 9}}},
  };
  for (const SweepCase& c : cases) EXPECT_EQ(Units(c.data), c.hits) << c.name;
  // The same Cyrillic letters in an 8-bit code page (CP1251) are not text.
  EXPECT_TRUE(Bytes8(Cat({{0x90}, {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0xCF, 0xF0, 0xE8, 0xE2}, {0}})).empty());
}

// Every byte value is checked against the 8-bit table: only 8, 10, 12, 13 and 20 through 7E are
// text. Tab (9), 7F and every byte from 80 up are not. The unit table is checked only by its
// total, 165 of the 65536 units.
TEST(StringTables, UnitsAndBytes) {
  for (int b = 0; b < 256; ++b) {
    const bool text = b == 8 || b == 10 || b == 12 || b == 13 || (b >= 0x20 && b <= 0x7E);
    EXPECT_EQ(IsStringByte(static_cast<std::uint8_t>(b)), text) << b;
  }
  int count = 0;
  for (int u = 0; u < 0x10000; ++u) count += IsStringUnit(static_cast<std::uint16_t>(u)) ? 1 : 0;
  EXPECT_EQ(count, 4 + 95 + 1 + 64 + 1);
}

// A file of two segments, each with strings found by different passes.
TEST(StringzScan, PassesPerSegmentKeepTheFirstEntry) {
  // Segment A (0x1000): an 8-bit string at +2, a UTF-16 string at +0x20
  // (even) and one at +0x41 (odd). Segment B (0x2000): an 8-bit string at +8.
  Bytes a(0x80, 0x90);
  // "plain ascii" is eleven characters plus the zero, 12 bytes, placed at offset 2 of segment A;
  // hence address 0x1002 and length 12.
  const Bytes s8 = Cat({Text("plain ascii"), {0}});
  std::copy(s8.begin(), s8.end(), a.begin() + 2);
  // Fourteen units plus the zero unit, 15 in all, starting at the even offset 0x20.
  const Bytes even = Cat({Utf16(u"wide even text"), {0, 0}});
  std::copy(even.begin(), even.end(), a.begin() + 0x20);
  // Thirteen units plus the zero unit, 14 in all, starting at the odd offset 0x41.
  const Bytes odd = Cat({Utf16(u"wide odd text"), {0, 0}});
  std::copy(odd.begin(), odd.end(), a.begin() + 0x41);
  Bytes b(0x40, 0x90);
  // Ten characters, a zero and a non-text byte at offset 8 of segment B: file offset 0x88, address
  // 0x2008, length 11.
  const Bytes both = Cat({Text("ABCDEFGHIJ"), {0}, {0x90}});
  std::copy(both.begin(), both.end(), b.begin() + 8);
  const Bytes file = Cat({a, b});

  // The three flags ask for the 8-bit pass and for UTF-16 passes at even and at odd offsets.
  ScanDocument doc(file, 0, kFileFlagAscii | kFileFlagWideEven | kFileFlagWideOdd);
  ASSERT_TRUE(doc.Started());
  // Segment A maps file bytes 0 to 0x7F at 0x1000, and segment B maps bytes 0x80 to 0xBF at
  // 0x2000.
  ASSERT_TRUE(doc.Data(0x1000, 0, 0x80));
  ASSERT_TRUE(doc.Data(0x2000, 0x80, 0x40));
  doc.Strings().Run();

  std::vector<std::tuple<Address, int, int>> found;
  STRINGZ_DATA s{};
  // StringAt returns false past the last entry, which ends the loop. Entries come in address order
  // across both segments and all passes.
  for (int i = 0; doc.Strings().StringAt(i, &s); ++i) found.emplace_back(s.address, s.Length(), s.Type());
  const std::vector<std::tuple<Address, int, int>> expected = {
      {0x1002, 12, kStringzAnsi}, {0x1020, 15, kStringzUtf16}, {0x1041, 14, kStringzUtf16},
      {0x2008, 11, kStringzAnsi}};
  EXPECT_EQ(found, expected);
  const std::vector<std::string> log = doc.LogLines();
  ASSERT_FALSE(log.empty());
  // rfind with position 0 tests whether the last log line starts with the given text.
  EXPECT_EQ(log.back().rfind("Scan stringz is finished in ", 0), 0u) << log.back();

  // The maker's strings join the same list; an occupied address keeps its entry.
  doc.Strings().AddString(0x1002, 5, kStringzUtf8);
  doc.Strings().AddString(0x1060, 5, kStringzUtf8);
  ASSERT_TRUE(doc.Strings().StringAt(0, &s));
  EXPECT_EQ(s.Type(), kStringzAnsi);
  EXPECT_EQ(doc.Strings().Count(), 5);
}

TEST(StringzScan, SameAddressFromTwoPasses) {
  // No byte is text both as an 8-bit character and as the low byte of a
  // UTF-16 unit whose high byte is text, so two passes over one segment
  // never hit one address; the rule shows with hits entered in pass order.
  ScanDocument doc(Bytes(64, 0), 0, 0);
  ASSERT_TRUE(doc.Data(0x5000, 0, 64));
  const Bytes units = Cat({Utf16(u"abcdefghij"), {0, 0}});
  const Bytes bytes8 = Cat({Text("abcdefghij"), {0}});
  // AddHits enters the last sweep's hits at the segment base 0x5000 with the given type. Both
  // sweeps hit offset 0, so the 8-bit entry meets an occupied address. The list keeps the UTF-16
  // entry: 10 units plus the zero unit, 11.
  doc.Strings().ScanUnits(units.data(), static_cast<std::int64_t>(units.size()));
  ASSERT_TRUE(doc.Strings().AddHits(0x5000, kStringzUtf16));
  doc.Strings().ScanBytes(bytes8.data(), static_cast<std::int64_t>(bytes8.size()));
  ASSERT_TRUE(doc.Strings().AddHits(0x5000, kStringzAnsi));
  STRINGZ_DATA s{};
  ASSERT_EQ(doc.Strings().Count(), 1);
  ASSERT_TRUE(doc.Strings().StringAt(0, &s));
  EXPECT_EQ(s.Type(), kStringzUtf16);
  EXPECT_EQ(s.Length(), 11);
}

TEST(StringzScan, StopsWhenTheDocumentCloses) {
  // Four 32-byte blocks, each holding 14 characters, a zero and 17 non-text bytes. They are split
  // below into a 32-byte segment and a 96-byte one.
  Bytes data;
  for (int i = 0; i < 4; ++i) {
    const Bytes s = Cat({Text("some text here"), {0}, Bytes(17, 0x90)});
    data.insert(data.end(), s.begin(), s.end());
  }
  ScanDocument doc(data, 0, kFileFlagAscii);
  ASSERT_TRUE(doc.Data(0x1000, 0, 32));
  ASSERT_TRUE(doc.Data(0x2000, 32, 96));
  // Closing before Run leaves the count at 0 even though the data holds strings. The scan still
  // writes its finished line.
  doc.Doc().Close();
  doc.Strings().Run();
  EXPECT_EQ(doc.Strings().Count(), 0);
  const std::vector<std::string> log = doc.LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().rfind("Scan stringz is finished in ", 0), 0u);
}

TEST(StringzScan, StartedOnItsThreadByAReadyDocument) {
  // Four non-text bytes, then 13 characters and a zero. StartScan runs the scan on its own thread
  // and Join waits for it, so Count is read only after the scan has ended.
  const Bytes data = Cat({Bytes(4, 0x90), Text("thread string"), {0}});
  ScanDocument doc(data, 0, kFileFlagAscii);
  ASSERT_TRUE(doc.Data(0x1000, 0, static_cast<std::int64_t>(data.size())));
  doc.Strings().StartScan();
  doc.Strings().Join();
  EXPECT_EQ(doc.Strings().Count(), 1);
}

}  // namespace
}  // namespace kv
