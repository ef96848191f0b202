// Small parts of the document: the parse record's layout, the history lists.
#include <gtest/gtest.h>

#include <cstring>

#include "document/parse_record.h"
#include "document/position_history.h"
#include "document/string_list.h"

namespace kv {
namespace {

// Reads a T from the record's raw bytes at a byte offset with memcpy, so fields at any offset can
// be read without alignment or aliasing trouble.
template <typename T>
T At(const ParseRecord& record, std::size_t offset) {
  T value;
  std::memcpy(&value, record.Data() + offset, sizeof value);
  return value;
}

TEST(ParseRecord, KeepsThePluginLayout) {
  ParseRecord record(u"/tmp/a.exe");
  // The name "/tmp/a.exe" is 10 UTF-16 units, 20 bytes; the name starts at byte 48, so 48 + 20 + a
  // 2-byte terminator gives 70.
  EXPECT_EQ(record.ByteSize(), 50u + 20u);
  EXPECT_EQ(At<std::uint32_t>(record, 0), 20u);
  record.SetDocumentId(7);
  record.SetFlags(kFileFlagBigEndian | kFileFlagRefers);
  record.SetCodeSize(64);
  record.SetProcessor(kProcessorX86);
  record.SetBaseAddress(0x140000000);
  EXPECT_EQ(At<std::uint32_t>(record, 4), 7u);
  // Offset 8 holds the two flags OR-ed together.
  EXPECT_EQ(At<std::uint32_t>(record, 8), 0xC000u);
  EXPECT_EQ(At<std::uint16_t>(record, 12), 64);
  EXPECT_EQ(At<std::uint16_t>(record, 14), 1);
  EXPECT_EQ(At<std::int64_t>(record, 16), 0x140000000);
  EXPECT_EQ(At<std::uint32_t>(record, 40), 0u);
  EXPECT_EQ(At<std::uint32_t>(record, 44), 0u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.Data() + 48)), u"/tmp/a.exe");
  EXPECT_EQ(record.FileName(), u"/tmp/a.exe");

  // The copy owns its own bytes: changing its id leaves the original at 7.
  ParseRecord copy = record;
  copy.SetDocumentId(8);
  EXPECT_EQ(record.DocumentId(), 7u);
  EXPECT_EQ(copy.BaseAddress(), 0x140000000);
  EXPECT_EQ(copy.FileName(), u"/tmp/a.exe");
}

// Capacity 3, newest first: a, b, c, then b again moves to the front, and d pushes out a, leaving
// d, b, c.
TEST(StringList, MostRecentFirstWithoutDuplicates) {
  BStringList list(u"key", 3);
  EXPECT_EQ(list.Add(u""), -1);
  for (const char16_t* text : {u"a", u"b", u"c", u"b", u"d"}) list.Add(text);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0), u"d");
  EXPECT_EQ(list.At(1), u"b");
  EXPECT_EQ(list.At(2), u"c");
  EXPECT_EQ(list.IndexOf(u"a"), -1);
  list.SetCapacity(1);
  EXPECT_EQ(list.Count(), 1);
  list.SetCapacity(0);
  EXPECT_EQ(list.Add(u"x"), -1);
  EXPECT_EQ(list.Count(), 0);
}

// Twenty addresses into a ring of 16: 0 to 3 are pushed out, so slot 15 holds 4.
TEST(PositionHistory, KeepsTheSixteenMostRecent) {
  PositionHistory history;
  EXPECT_TRUE(history.GoBack().IsEmpty());
  for (Address a = 0; a < 20; ++a) history.Record(DIZA_POS{a, 0x60000000});
  EXPECT_EQ(history.Count(), PositionHistory::kCapacity);
  EXPECT_EQ(history.At(0).address, 19);
  EXPECT_EQ(history.At(15).address, 4);
  // GoBack starts from the most recent position and steps to older ones.
  EXPECT_EQ(history.GoBack().address, 19);
  EXPECT_EQ(history.GoBack().address, 18);
  // Going back reads the ring; it does not use it up.
  EXPECT_EQ(history.Count(), PositionHistory::kCapacity);
}

}  // namespace
}  // namespace kv
