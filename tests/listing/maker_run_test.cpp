// The makers at the run address (the plug-in functions): the run address
// check, no success lines, the run address moving to each maker's end and
// staying put after a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/maker_run.h"
#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

class RunDocument : public MakerDocument {
 public:
  RunDocument() : MakerDocument(std::vector<std::uint8_t>(0x200, 0x90)) {
    EXPECT_TRUE(Code(0x1000, 0, 0x100));
    EXPECT_TRUE(Data(0x2000, 0x100, 0x100));
    ForgetLog();
  }
};

TEST(MakerRunTest, TheRunAddressMustLieInASegment) {
  RunDocument doc;
  FileDocument& d = doc.Doc();
  EXPECT_FALSE(MakeCodeAtRun(d));  // a fresh document has no run address
  d.SetRunAddress(0x1800);
  EXPECT_FALSE(MakeDumpAtRun(d, 4, false));
  EXPECT_FALSE(MakeWordsAtRun(d, 1));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Address  not found", "Address 1800 not found",
                                                 "Address 1800 not found"}));
  EXPECT_EQ(d.RunAddress(), 0x1800);
  EXPECT_EQ(d.GetLog().ErrorCount(), 0);
}

TEST(MakerRunTest, SuccessMovesTheRunAddressToTheEnd) {
  RunDocument doc;
  FileDocument& d = doc.Doc();
  d.SetRunAddress(0x1000);
  EXPECT_TRUE(MakeCodeAtRun(d));  // one instruction
  EXPECT_EQ(d.RunAddress(), 0x1001);
  EXPECT_TRUE(MakeCodeAtRun(d, 7));
  EXPECT_EQ(d.RunAddress(), 0x1008);

  d.SetRunAddress(0x2010);
  d.SetRunFormat(4);
  EXPECT_TRUE(MakeWordsAtRun(d, 4));
  EXPECT_TRUE(MakeWordsAtRun(d, 2));
  EXPECT_EQ(d.RunAddress(), 0x201C);
  EXPECT_EQ(doc.Table().RegionOf(0x2010)->attributes, DizaDataRecord(1, 4, false));
  EXPECT_EQ(doc.Table().RegionOf(0x2018)->address, 0x2018);
  EXPECT_FALSE(MakeWordsAtRun(d, 0));

  d.SetRunAddress(0x2040);
  EXPECT_TRUE(MakeDumpAtRun(d, 0x40, true));
  EXPECT_EQ(d.RunAddress(), 0x2080);
  EXPECT_EQ(d.Collapses().EndOf(0x2040), 0x2080);
  EXPECT_TRUE(d.Collapses().IsClosed(0x2040));
  EXPECT_TRUE(doc.Log().empty());

  EXPECT_FALSE(MakeDumpAtRun(d, 0, false));
  EXPECT_FALSE(MakeDumpAtRun(d, 0x100, false));
  EXPECT_EQ(d.RunAddress(), 0x2080);
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Dump(2080-207F) zero space", "Dump(2080-217F) segments mismatch"}));
}

}  // namespace
}  // namespace kv::testing_maker
