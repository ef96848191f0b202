// A fill of a page allocates per walk (the walker's line object for each
// region it meets), never per row: once the rows have held their texts, a
// page of 400 rows costs exactly the allocations of a page of 40 rows over
// the same regions. The count comes from replacing the global operator new
// of this test program with one that counts the calls of the current thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "listing/page_rows.h"
#include "walk_test_support.h"

namespace {
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kv::testing_walk {
namespace {

long AllocationsOf(PageRows& page, FileDocument& d, const DIZA_POS& top, std::int32_t rows) {
  const long before = allocations;
  page.Fill(d, top, rows);
  return allocations - before;
}

TEST(PageRowsAllocationTest, RowsCostNoAllocationOnceWarm) {
  // Code: add eax,imm32 / push / mov, repeated; a comment, a name and an
  // on-line comment of two lines on some lines; a dump segment after it.
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 300; ++i) bytes.insert(bytes.end(), {0x05, 1, 2, 3, 4, 0x50, 0x89, 0xC8});
  bytes.resize(bytes.size() + 0x400, 0x41);
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 300 * 8));
  ASSERT_TRUE(doc.Data(0x2000, 300 * 8, 0x400));
  FileDocument& d = doc.Doc();
  for (Address a = 0x1000; a < 0x1000 + 300 * 8; a += 64) {
    d.LineComments().SetComment(a, u"a comment line long enough to live outside the string");
    d.Names().AddName(a, StringW::Printf(u"label_%X", static_cast<unsigned>(a)).c_str());
    d.OnlineComments().SetComment(a, u"on the line itself, long enough\nand a second line under the body line");
  }
  DIZA_POS top;
  {
    DizaWalk walk(d);
    ASSERT_TRUE(walk.SetFirstLine());
    top = walk.Position();
  }
  PageRows page;
  // Warm: every row meets every kind of text it will hold.
  for (int i = 0; i < 3; ++i) page.Fill(d, top, 400);
  const long small = AllocationsOf(page, d, top, 40);
  const long large = AllocationsOf(page, d, top, 400);
  EXPECT_EQ(large, small);
  EXPECT_LT(small, 20);
}

}  // namespace
}  // namespace kv::testing_walk
