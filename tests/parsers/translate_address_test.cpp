// TranslateAddress: a typed value as an address, through the main parser, or
// as an offset from the file's base address.
#include <limits>

#include "parser_test_support.h"
#include "parsers/translate_address.h"

namespace kv::testing_parsers {
namespace {

// A parser that lays one segment over the file, like the internal parser,
// and translates the values 0x100-0x1FF by 0xF00.
class Translating : public BFileParser {
 public:
  bool ParseFile(ParseRecord& record) override {
    FileDocument* document = FileDocument::FindDocument(record.DocumentId());
    return document != nullptr &&
           document->AddSegment(record.CodeSize(), record.BaseAddress(), 0, document->FileSize(), 0);
  }
  Address TranslateAddress(ParseRecord&, std::int64_t value) override {
    return value >= 0x100 && value < 0x200 ? value + 0xF00 : value;
  }
};

TEST_F(ParseRunTest, TypedValuesBecomeAddressesOrAreReportedNotFound) {
  BFileParser* parser = parsers.Add(std::make_unique<Translating>());
  FileDocument* doc = Open(temp.File("t.bin", std::vector<std::uint8_t>(0x300)), parser, nullptr, 32, 0x1000);
  const std::int32_t first = doc->GetLog().LineCount();
  struct Row {
    std::int64_t typed;
    Address address;
  };
  const Row rows[] = {
      {0x1010, 0x1010},                                    // an address of the segment
      {0x10, 0x1010},                                      // an offset from the base
      {0x120, 0x1020},                                     // translated by the parser
      {0x2FF, 0x12FF},                                     // the last offset
      {0x300, kNoAddress},                                 // one past the file
      {-0x2000, kNoAddress},                               // below everything
      {std::numeric_limits<std::int64_t>::max(), kNoAddress},  // base + value overflows
  };
  for (const Row& row : rows) EXPECT_EQ(TranslateAddress(*doc, row.typed), row.address) << row.typed;
  EXPECT_EQ(LogFrom(first), (std::vector<std::string>{"Address 0300 not found", "Address FFFFFFFF`FFFFE000 not found",
                                                      "Address 7FFFFFFF`FFFFFFFF not found"}));
  EXPECT_EQ(doc->GetLog().ErrorCount(), 0);
}

}  // namespace
}  // namespace kv::testing_parsers
