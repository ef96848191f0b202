// The data display forms: the rows of a data line in every form, the current
// form's index, Enter on the byte-order row, applying a row to the region's
// record (message 0x5E14) and the array dialog's computation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/messages.h"
#include "line_test_support.h"
#include "listing/diza_bodyline_data.h"
#include "listing/show_as_array.h"
#include "listing/show_as_record.h"
#include "listing/show_as_rows.h"

namespace kv::testing_listing {
namespace {

constexpr Address kBase = 0x1000;

struct Row {
  std::string label;
  std::string value;
  std::uint32_t word;
};

std::vector<Row> RowsOf(const ShowAsRowList& rows, Address address) {
  std::vector<Row> out;
  for (int i = 0; i < rows.Count(); ++i) {
    const SHOWAS_DATA* row = rows.At(i);
    EXPECT_EQ(row->position.address, address);
    out.push_back({StringW(row->label).ToUtf8(), StringW(row->value).ToUtf8(), row->position.line});
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> Texts(const std::vector<Row>& rows) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Row& row : rows) out.emplace_back(row.label, row.value);
  return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

class ShowAsTest : public ::testing::Test {
 protected:
  // A data segment holding bytes at kBase.
  void Open(const std::vector<std::uint8_t>& bytes) {
    document_ = std::make_unique<LineDocument>(bytes, 0);
    ASSERT_TRUE(document_->Started());
    ASSERT_TRUE((*document_)->AddSegment(0, kBase, 0, static_cast<std::int64_t>(bytes.size()), 0));
  }
  std::unique_ptr<BDizaBodyLine> Line(std::uint32_t attributes, Address address = kBase) {
    return document_->Line(kBase, attributes, kNoAddress, address);
  }

  std::unique_ptr<LineDocument> document_;
  ShowAsRowList rows_;
};

TEST_F(ShowAsTest, DwordAllOnesInEveryForm) {
  Open({0xFF, 0xFF, 0xFF, 0xFF});
  auto line = Line(DizaDataRecord(2, 1, false));
  EXPECT_EQ(line->ShowAsRows(rows_), kShowAsRowUnsignedHex);
  EXPECT_EQ(Texts(RowsOf(rows_, kBase)), (Pairs{{"Data order", "Little-endian"},
                                               {"Uns Hex", "FFFFFFFF"},
                                               {"Sign Hex", "-00000001"},
                                               {"Uns Dec", "4294967295"},
                                               {"Sign Dec", "-1"},
                                               {"Bits", "11111111-11111111-11111111-11111111"}}));
}

// Each row carries the record attributes it was made with: the order row the
// line's own, the number rows their own format, the bits row the bits form.
TEST_F(ShowAsTest, RowsCarryTheirAttributes) {
  Open({0x81});
  const std::uint32_t record = DizaDataRecord(0, 1, true) | kDizaOwnFormat | kDizaDecimal;
  auto line = Line(record);
  line->ShowAsRows(rows_);
  const std::vector<Row> rows = RowsOf(rows_, kBase);
  ASSERT_EQ(rows.size(), 6u);
  const std::uint32_t plain = DizaDataRecord(0, 1, true);
  EXPECT_EQ(rows[0].word, record);
  EXPECT_EQ(rows[1].word, plain | kDizaOwnFormat);
  EXPECT_EQ(rows[2].word, plain | kDizaOwnFormat | kDizaSigned);
  EXPECT_EQ(rows[3].word, plain | kDizaOwnFormat | kDizaDecimal);
  EXPECT_EQ(rows[4].word, plain | kDizaOwnFormat | kDizaDecimal | kDizaSigned);
  EXPECT_EQ(rows[5].word, plain | kDizaBitsForm);
  EXPECT_EQ(Texts(rows), (Pairs{{"Data order", "Big-endian"},
                                {"Uns Hex", "81"},
                                {"Sign Hex", "-7F"},
                                {"Uns Dec", "129"},
                                {"Sign Dec", "-127"},
                                {"Bits", "10000001"}}));
}

TEST_F(ShowAsTest, BitsRowOnlyForOneElement) {
  Open({0x01, 0x02, 0x03});
  struct Case {
    std::uint32_t attributes;
    Address address;
    int rows;
  };
  // Two elements; one element; a line of two cut to one by the segment end.
  for (const Case& c : {Case{DizaDataRecord(0, 2, false), kBase, 5}, Case{DizaDataRecord(0, 1, false), kBase, 6},
                        Case{DizaDataRecord(0, 2, false), kBase + 2, 6}}) {
    rows_.Clear();
    Line(c.attributes, c.address)->ShowAsRows(rows_);
    EXPECT_EQ(rows_.Count(), c.rows) << std::hex << c.attributes << " at " << c.address;
  }
  rows_.Clear();
  Line(DizaDataRecord(0, 2, false))->ShowAsRows(rows_);
  EXPECT_EQ(Texts(RowsOf(rows_, kBase))[1], (std::pair<std::string, std::string>{"Uns Hex", "01, 02"}));
  EXPECT_EQ(Texts(RowsOf(rows_, kBase))[3], (std::pair<std::string, std::string>{"Uns Dec", "  1,   2"}));
}

// The index of the line's current form is the index of its row.
TEST_F(ShowAsTest, CurrentFormIndex) {
  Open({0x10, 0x20, 0x30, 0x40});
  struct Case {
    std::uint32_t attributes;
    bool optionDecimal;
    bool optionSigned;
    int index;
  };
  const std::uint32_t byte = DizaDataRecord(0, 1, false);
  const std::uint32_t bytes = DizaDataRecord(0, 4, false);
  const Case cases[] = {
      {byte, false, false, kShowAsRowUnsignedHex},
      {byte, false, true, kShowAsRowSignedHex},
      {byte, true, false, kShowAsRowUnsignedDecimal},
      {byte, true, true, kShowAsRowSignedDecimal},
      {byte | kDizaOwnFormat, true, true, kShowAsRowUnsignedHex},
      {byte | kDizaOwnFormat | kDizaSigned, false, false, kShowAsRowSignedHex},
      {byte | kDizaOwnFormat | kDizaDecimal | kDizaSigned, false, false, kShowAsRowSignedDecimal},
      {byte | kDizaBitsForm, true, false, kShowAsRowBits},
      // Without a bits row the bits form has no row of its own.
      {bytes | kDizaBitsForm, true, false, kShowAsRowUnsignedDecimal},
  };
  for (const Case& c : cases) {
    (*document_)->GetOptions().File.DataDecimal.Set(c.optionDecimal);
    (*document_)->GetOptions().File.DataSigned.Set(c.optionSigned);
    rows_.Clear();
    EXPECT_EQ(Line(c.attributes)->ShowAsRows(rows_), c.index) << std::hex << c.attributes;
  }
}

TEST_F(ShowAsTest, EnterOnDataOrderFlipsTheRowsOnly) {
  Open({0x34, 0x12});
  const std::uint32_t record = DizaDataRecord(1, 1, false);
  auto line = Line(record);
  line->ShowAsRows(rows_);
  EXPECT_EQ(StringW(rows_.At(1)->value).ToUtf8(), "1234");
  const DIZA_POS position{kBase, record};

  EXPECT_FALSE(line->ShowAsClick(rows_, position, kShowAsRowOrder, kShowAsEnter));
  std::vector<Row> rows = RowsOf(rows_, kBase);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].value, "Big-endian");
  EXPECT_EQ(rows[1].value, "3412");
  EXPECT_EQ(rows[5].value, "00110100-00010010");
  for (const Row& row : rows) EXPECT_NE(row.word & kDizaBigEndian, 0u) << row.label;

  // A second Enter flips back, from the rows' word rather than the position's.
  EXPECT_FALSE(line->ShowAsClick(rows_, position, kShowAsRowOrder, kShowAsEnter));
  EXPECT_EQ(StringW(rows_.At(0)->value).ToUtf8(), "Little-endian");
  EXPECT_EQ(StringW(rows_.At(1)->value).ToUtf8(), "1234");

  // Enter elsewhere applies; other keys and rows outside the list do nothing.
  EXPECT_TRUE(line->ShowAsClick(rows_, position, kShowAsRowSignedDecimal, kShowAsEnter));
  EXPECT_FALSE(line->ShowAsClick(rows_, position, kShowAsRowSignedDecimal, u' '));
  EXPECT_FALSE(line->ShowAsClick(rows_, position, kShowAsRowOrder, u'a'));
  EXPECT_FALSE(line->ShowAsClick(rows_, position, 6, kShowAsEnter));
  EXPECT_FALSE(line->ShowAsClick(rows_, position, -1, kShowAsEnter));
  EXPECT_EQ(rows_.Count(), 6);
}

// Other line kinds make no rows; their answer to Enter is yes, to anything
// else no.
TEST_F(ShowAsTest, OtherKindsMakeNoRows) {
  Open({0x41, 0x42, 0x00, 0x00});
  for (const std::uint32_t attributes : {kDizaDumpRecord, DizaBytelineRecord(2), DizaAsciizRecord(3, 1),
                                         DizaUnicodeRecord(2), DizaCodeRecord(32)}) {
    auto line = Line(attributes);
    EXPECT_EQ(line->ShowAsRows(rows_), 0);
    EXPECT_EQ(rows_.Count(), 0);
    EXPECT_TRUE(line->ShowAsClick(rows_, DIZA_POS{kBase, attributes}, 0, kShowAsEnter));
    EXPECT_FALSE(line->ShowAsClick(rows_, DIZA_POS{kBase, attributes}, 0, u'x'));
  }
}

// Applying a row: the pane sends the record's address and the row's word, the
// window writes them to the record, and the region shows the new form.
TEST_F(ShowAsTest, ApplyingARowChangesTheRecord) {
  Open({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
  DizaTable& table = document_->Table();
  const std::uint32_t record = DizaDataRecord(2, 1, false);
  table.Put(kBase + 4, record);
  table.Put(kBase + 12, kDizaDumpRecord);

  std::vector<DIZA_POS> delivered;
  FileDocument& doc = document_->Doc();
  document_->Window().Queue().SetWindow([&](const Message& m) {
    ASSERT_EQ(m.id, kMsgShowAs);
    const DIZA_POS change = *ParamPointer<const DIZA_POS>(m.lParam);
    delivered.push_back(change);
    EXPECT_TRUE(ApplyShowAsChange(doc, change));
  });

  // The pane stands on the second line of the region (kBase + 8).
  auto line = document_->Line(kBase + 4, record, kBase + 12, kBase + 8);
  line->ShowAsRows(rows_);
  ASSERT_TRUE(SendShowAsChange(doc, *rows_.At(kShowAsRowSignedDecimal)));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].address, kBase + 4);
  const std::uint32_t applied = record | kDizaOwnFormat | kDizaDecimal | kDizaSigned;
  EXPECT_EQ(delivered[0].line, applied);
  EXPECT_EQ(table.RegionOf(kBase + 8)->attributes, applied);

  auto first = document_->Line(kBase + 4, table.RegionOf(kBase + 4)->attributes, kBase + 12, kBase + 4);
  first->MakeText();
  EXPECT_EQ(Utf8(first->Text()), "dd  -1");

  // The page's top position on that record follows; others do not.
  DIZA_POS top{kBase + 4, record};
  EXPECT_TRUE(FollowShowAsChange(top, delivered[0]));
  EXPECT_EQ(top.line, applied);
  DIZA_POS elsewhere{kBase + 8, record};
  EXPECT_FALSE(FollowShowAsChange(elsewhere, delivered[0]));
  DIZA_POS comment{kBase + 4, DizaOfKind(kDizaComment)};
  EXPECT_FALSE(FollowShowAsChange(comment, delivered[0]));
}

// A row whose region changed kind in the meantime is not applied, and the
// window refuses a change that does not fit the record it finds.
TEST_F(ShowAsTest, StaleRowsAreRefused) {
  Open(std::vector<std::uint8_t>(16, 0x11));
  DizaTable& table = document_->Table();
  const std::uint32_t record = DizaDataRecord(0, 4, false);
  table.Put(kBase, record);
  auto line = document_->Line(kBase, record, kBase + 16, kBase + 4);
  line->ShowAsRows(rows_);
  table.Put(kBase, kDizaDumpRecord);

  DIZA_POS change{};
  EXPECT_FALSE(ShowAsChangeOf(table, *rows_.At(kShowAsRowUnsignedDecimal), &change));
  bool sent = false;
  document_->Window().Queue().SetWindow([&](const Message&) { sent = true; });
  EXPECT_FALSE(SendShowAsChange(document_->Doc(), *rows_.At(kShowAsRowUnsignedDecimal)));
  EXPECT_FALSE(sent);

  const std::uint32_t word = rows_.At(kShowAsRowUnsignedDecimal)->position.line;
  EXPECT_FALSE(ApplyShowAsChange(document_->Doc(), DIZA_POS{kBase, word}));      // a dump stands there
  EXPECT_FALSE(ApplyShowAsChange(document_->Doc(), DIZA_POS{kBase + 4, word}));  // no record there
  EXPECT_FALSE(ApplyShowAsChange(document_->Doc(), DIZA_POS{kBase + 16, word}));  // the end mark
  EXPECT_EQ(table.RegionOf(kBase)->attributes, kDizaDumpRecord);
  EXPECT_TRUE(IsDizaEnd(table.RegionOf(kBase + 16)->attributes));
  // A row outside every region has nothing to apply.
  SHOWAS_DATA outside{u"Uns Hex", u"11", DIZA_POS{0x10, record}};
  EXPECT_FALSE(ShowAsChangeOf(table, outside, &change));
}

// --- the array dialog ----------------------------------------------------------

TEST(ShowAsArray, OpeningValues) {
  struct Case {
    std::int32_t size;
    std::int64_t bytes;
    std::int32_t perLine;
    std::int64_t elements;
    bool ok;
  };
  const Case cases[] = {
      {2, 10, 8, 5, true},   {1, 0, 16, 0, false}, {4, 3, 4, 0, false},
      {8, 100, 2, 12, true}, {1, 1, 16, 1, true},  {4, 0x300000000, 4, 0xC0000000, true},
      {3, 9, 16, 9, true},  // not an element size: bytes
  };
  for (const Case& c : cases) {
    const ArrayDialogValues values = OpenArrayDialog(c.size, c.bytes);
    SCOPED_TRACE(::testing::Message() << c.size << " x " << c.bytes);
    EXPECT_EQ(values.elementsPerLine, c.perLine);
    EXPECT_EQ(values.bytes, c.bytes);
    EXPECT_EQ(values.elements, c.elements);
    EXPECT_EQ(ArrayDialogOkEnabled(values), c.ok);
  }
}

TEST(ShowAsArray, ElementsPerLineStayWithinOneTo255) {
  const std::pair<std::int64_t, std::int32_t> cases[] = {{0, 1},     {-5, 1},   {1, 1},      {2, 2},
                                                         {255, 255}, {256, 255}, {512, 255}, {1000000, 255}};
  for (const auto& [typed, limited] : cases) {
    EXPECT_EQ(LimitElementsPerLine(typed), limited) << typed;
    ArrayDialogValues values = OpenArrayDialog(1, 4096);
    values.elementsPerLine = static_cast<std::int32_t>(std::clamp<std::int64_t>(typed, INT32_MIN, INT32_MAX));
    ArrayDialogResult result;
    ASSERT_TRUE(AcceptArrayDialog(values, {}, 0, &result));
    EXPECT_EQ(result.elementsPerLine, limited);
    EXPECT_EQ(result.formatWord & 0xFF, static_cast<std::uint32_t>(limited)) << typed;
  }
}

TEST(ShowAsArray, OkMakesAnExplicitFormatAndMaybeACollapse) {
  constexpr std::uint32_t kBigEndian = 1u << 28;
  constexpr std::uint32_t kExplicit = 1u << 29;
  constexpr std::uint32_t kDecimal = 1u << 30;
  constexpr std::uint32_t kSigned = 1u << 31;
  struct Case {
    std::int32_t size;
    std::int64_t bytes;
    std::int32_t perLine;
    ArrayDialogChecks checks;
    std::uint32_t formatIn;
    std::uint32_t formatOut;
    bool collapse;
    bool collapsed;
  };
  const Case cases[] = {
      // Words over 10 bytes, 2 per line, Collapsed: a closed collapse.
      {2, 10, 2, {false, false, true}, 1, kExplicit | 2, true, true},
      {2, 10, 2, {false, false, false}, 1, kExplicit | 2, true, false},
      // A line holds every element: no collapse, whatever the box says.
      {2, 10, 5, {false, false, true}, 1, kExplicit | 5, false, false},
      {2, 10, 8, {false, false, true}, 1, kExplicit | 8, false, false},
      // Decimal and signed replace the old choice; the byte order stays.
      {4, 16, 4, {true, true, false}, kBigEndian | 7, kBigEndian | kExplicit | kDecimal | kSigned | 4, false, false},
      {4, 16, 4, {false, false, false}, kDecimal | kSigned | 7, kExplicit | 4, false, false},
  };
  for (const Case& c : cases) {
    ArrayDialogValues values = OpenArrayDialog(c.size, c.bytes);
    values.elementsPerLine = c.perLine;
    ArrayDialogResult result;
    ASSERT_TRUE(AcceptArrayDialog(values, c.checks, c.formatIn, &result));
    EXPECT_EQ(result.formatWord, c.formatOut) << c.perLine;
    EXPECT_EQ(result.collapse, c.collapse) << c.perLine;
    EXPECT_EQ(result.collapsed, c.collapsed) << c.perLine;
  }
  ArrayDialogResult untouched;
  untouched.formatWord = 77;
  EXPECT_FALSE(AcceptArrayDialog(OpenArrayDialog(1, 0), {}, 1, &untouched));
  EXPECT_EQ(untouched.formatWord, 77u);
}

TEST(ShowAsArray, CheckBoxesAreKeptForTheRun) {
  ArrayDialogChecks& checks = ArrayDialogMemory();
  const ArrayDialogChecks saved = checks;
  checks.decimal = true;
  checks.collapsed = true;
  EXPECT_TRUE(ArrayDialogMemory().decimal);
  EXPECT_TRUE(ArrayDialogMemory().collapsed);
  EXPECT_EQ(&ArrayDialogMemory(), &checks);
  checks = saved;
}

}  // namespace
}  // namespace kv::testing_listing
