// The marks the scans layer adds to the rows of a listing page: the number
// of references into each body line's bytes, the characters of a line-find
// result on its own line, and the bytes of a hex-find result on every body
// line it overlaps, per slot; lines without any keep the empty marks.
#include <gtest/gtest.h>

#include <vector>

#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_walk.h"
#include "listing/page_rows.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_row_marks.h"
#include "../support/idle_document.h"

namespace kv {
namespace {

// 0x20 one-byte nops at 0x1000 and a data segment of 0x20 bytes (dump lines
// of 16) at 0x2000.
class MarksDocument : public test_support::IdleDocument {
 public:
  MarksDocument() : IdleDocument(::testing::TempDir() + "korvane-marks-XXXXXX", std::vector<std::uint8_t>(0x40, 0x90)) {
    DocumentServices services = test_support::IdleServices();
    services.makeFindResults = [](FileDocument& d) { return FindState::Make(d); };
    services.makeReferences = [](FileDocument& d) { return ReferScan::Make(d); };
    Open(services, 32, 0);
  }
  ~MarksDocument() { document_.reset(); }
};

TEST(ScanRowMarksTest, ReferenceCountsAndFindMarkersOfEachRow) {
  MarksDocument doc;
  ASSERT_TRUE(doc.Started());
  FileDocument& d = doc.Doc();
  ASSERT_TRUE(d.AddSegment(32, 0x1000, 0, 0x20, 0x20));
  ASSERT_TRUE(d.AddSegment(0, 0x2000, 0x20, 0x20, 0x20));
  ReferScan& references = *ReferScan::Of(d);
  references.AddReference(0x1001, 0x1003);
  references.AddReference(0x1005, 0x1003);
  references.AddReference(0x1006, 0x2004);  // into the first dump line
  references.AddReference(0x1007, 0x2010);  // the first byte of the second
  FindState& finds = *FindState::Of(d);
  const DIZA_POS nop4{0x1004, DizaCodeRecord(32)};
  finds.Result(0).AddResult(nop4, u"nop", 1, 2);
  finds.Result(1).AddBytes(0x200E, 4, u"90 90 90 90");  // across both dump lines

  PageRows page;
  ScanRowMarks marks;
  DizaWalk walk(d);
  ASSERT_TRUE(walk.SetAddress(0x1000));
  page.Fill(d, walk.Position(), 0x20 + 3, {}, &marks);
  ASSERT_EQ(page.Row(0x20).position.address, 0x2000);
  for (std::int32_t i = 0; i < page.Count(); ++i) {
    const PageRow& row = page.Row(i);
    SCOPED_TRACE(row.position.address);
    const Address a = row.position.address;
    const std::int32_t references = a == 0x1003 ? 2 : a == 0x2000 || a == 0x2010 ? 1 : 0;
    EXPECT_EQ(row.references, references);
    EXPECT_EQ(row.finds[0].textStart, a == 0x1004 ? 1 : -1);
    EXPECT_EQ(row.finds[0].textLength, a == 0x1004 ? 2 : 0);
    EXPECT_EQ(row.finds[0].byteStart, -1);
    EXPECT_EQ(row.finds[1].textStart, -1);
    EXPECT_EQ(row.finds[1].byteStart, a == 0x2000 ? 14 : a == 0x2010 ? 0 : -1);
    EXPECT_EQ(row.finds[1].byteCount, a == 0x2000 || a == 0x2010 ? 2 : 0);
  }
  EXPECT_TRUE(page.Row(0x22).IsEmpty());
  EXPECT_EQ(page.Row(0x22).references, 0);
}

}  // namespace
}  // namespace kv
