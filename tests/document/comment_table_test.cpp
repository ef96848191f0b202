// The paged table beneath the comment stores: pages that fill in address
// order, split when full and join when nearly empty, lookups at and between
// page ends, and the order after many random inserts and removals against a
// std::map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "document/comment.h"

namespace kv {
namespace {

const char16_t* const kText = u"t";

// Every page within its size and non-empty, the pages' lengths adding up to
// Count, and the records in strictly rising address order.
void ExpectWellFormed(const CommentTable& table) {
  std::int32_t total = 0;
  for (std::int32_t p = 0; p < table.PageCount(); ++p) {
    ASSERT_GT(table.PageLength(p), 0) << "page " << p;
    ASSERT_LE(table.PageLength(p), table.PageSize()) << "page " << p;
    total += table.PageLength(p);
  }
  ASSERT_EQ(total, table.Count());
  for (std::int32_t i = 1; i < table.Count(); ++i) ASSERT_LT(table.At(i - 1).address, table.At(i).address) << i;
}

// The table holds exactly the model: At in order, Find on every stored
// address and on the neighbours of each.
void ExpectSame(const CommentTable& table, const std::map<Address, const char16_t*>& model) {
  ExpectWellFormed(table);
  ASSERT_EQ(table.Count(), static_cast<std::int32_t>(model.size()));
  std::int32_t i = 0;
  for (const auto& [address, text] : model) {
    ASSERT_EQ(table.At(i).address, address) << i;
    ASSERT_EQ(table.At(i).text, text) << i;
    const _COMMENT* found = table.Find(address);
    ASSERT_NE(found, nullptr) << address;
    ASSERT_EQ(found->text, text);
    for (const Address near : {address - 1, address + 1}) {
      ASSERT_EQ(table.Find(near) != nullptr, model.count(near) != 0) << near;
    }
    ++i;
  }
}

TEST(CommentTable, RecordsAddedInOrderFillWholePages) {
  CommentTable table(8);
  for (Address a = 0; a < 100; ++a) table.Insert({a * 4, kText});
  ASSERT_EQ(table.PageCount(), 13);
  for (std::int32_t p = 0; p < 12; ++p) EXPECT_EQ(table.PageLength(p), 8) << p;
  EXPECT_EQ(table.PageLength(12), 4);
  // Lookups at each page's first and last record, and in the gaps between
  // pages, before and after every record.
  for (Address a = -4; a < 410; ++a) {
    const _COMMENT* found = table.Find(a);
    if (a >= 0 && a < 400 && a % 4 == 0) {
      ASSERT_NE(found, nullptr) << a;
      EXPECT_EQ(found->address, a);
    } else {
      EXPECT_EQ(found, nullptr) << a;
    }
  }
  // Record i from each end of the table and from the middle of a page, in
  // an order that defeats the remembered page.
  for (std::int32_t i : {99, 0, 8, 7, 96, 95, 50, 15, 16, 1}) EXPECT_EQ(table.At(i).address, i * 4) << i;
}

TEST(CommentTable, AFullPageSplitsAndAnEmptiedOneGoes) {
  CommentTable table(8);
  for (Address a = 0; a < 16; ++a) table.Insert({a * 10, kText});
  ASSERT_EQ(table.PageCount(), 2);
  // Into the full first page: it splits in halves of 4, the new record in
  // the upper one.
  table.Insert({55, kText});
  ASSERT_EQ(table.PageCount(), 3);
  EXPECT_EQ(table.PageLength(0), 4);
  EXPECT_EQ(table.PageLength(1), 5);
  EXPECT_EQ(table.At(4).address, 40);
  EXPECT_EQ(table.At(6).address, 55);
  // A record below everything goes to the front of page 0.
  table.Insert({-7, kText});
  EXPECT_EQ(table.At(0).address, -7);
  ASSERT_NE(table.Find(-7), nullptr);
  ExpectWellFormed(table);
  // Removing the records of page 0 one by one: under a quarter of a page
  // (one record) it would join page 1 only if both fit in half a page, and
  // page 1 holds 5; so it stays until it is empty, and then goes.
  for (Address a : {-7, 0, 10, 20}) EXPECT_TRUE(table.Remove(a)) << a;
  EXPECT_EQ(table.PageCount(), 3);
  EXPECT_TRUE(table.Remove(30));
  EXPECT_EQ(table.PageCount(), 2);
  EXPECT_EQ(table.At(0).address, 40);
  EXPECT_FALSE(table.Remove(30));
  EXPECT_FALSE(table.Remove(1000));
  ExpectWellFormed(table);
}

TEST(CommentTable, SmallNeighboursJoin) {
  CommentTable table(16);
  for (Address a = 0; a < 32; ++a) table.Insert({a, kText});
  ASSERT_EQ(table.PageCount(), 2);
  // Page 0 down to 3 records (under a quarter of 16) while page 1 holds 16:
  // together they would not fit in half a page, so both stay.
  for (Address a = 3; a < 16; ++a) table.Remove(a);
  EXPECT_EQ(table.PageCount(), 2);
  // Page 1 down to 4, not yet under a quarter; at 3 the two fit in half a
  // page and the page that shrank joins its lower neighbour.
  for (Address a = 16; a < 28; ++a) table.Remove(a);
  EXPECT_EQ(table.PageCount(), 2);
  table.Remove(28);
  ASSERT_EQ(table.PageCount(), 1);
  EXPECT_EQ(table.PageLength(0), 6);
  const std::vector<Address> expected = {0, 1, 2, 29, 30, 31};
  for (std::int32_t i = 0; i < table.Count(); ++i) EXPECT_EQ(table.At(i).address, expected[static_cast<std::size_t>(i)]);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.PageCount(), 0);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_FALSE(table.Remove(0));
  table.Insert({5, kText});
  EXPECT_EQ(table.At(0).address, 5);
}

TEST(CommentTable, RandomInsertsAndRemovalsKeepTheOrderOfAMap) {
  static const char16_t* const kTexts[] = {u"a", u"b", u"c"};
  for (const std::int32_t pageSize : {4, 7, 64}) {
    SCOPED_TRACE("page size " + std::to_string(pageSize));
    CommentTable table(pageSize);
    std::map<Address, const char16_t*> model;
    std::mt19937 random(static_cast<unsigned>(pageSize));
    // Rounds that mostly add, then mostly remove, then mix, over a narrow
    // key range so that removals hit and pages split and join again.
    for (const int addPercent : {80, 20, 50, 90, 10}) {
      for (int step = 0; step < 3000; ++step) {
        const Address address = static_cast<Address>(random() % 2000) * 3;
        const char16_t* text = kTexts[random() % 3];
        if (static_cast<int>(random() % 100) < addPercent) {
          if (_COMMENT* found = table.Find(address)) {
            found->text = text;
          } else {
            table.Insert({address, text});
          }
          model[address] = text;
        } else {
          ASSERT_EQ(table.Remove(address), model.erase(address) == 1) << address;
        }
      }
      ExpectSame(table, model);
    }
  }
}

TEST(Comment, StoreOrderAfterRandomEditsMatchesAMap) {
  CommentLine comments;
  std::map<Address, std::u16string> model;
  std::mt19937 random(3);
  for (int step = 0; step < 20000; ++step) {
    const Address address = 0x1000 + static_cast<Address>(random() % 5000);
    if (random() % 3 != 0) {
      std::u16string text(2, u'c');
      text[1] = static_cast<char16_t>(u'a' + random() % 26);
      comments.SetComment(address, text.c_str());
      model[address] = text;
    } else {
      comments.SetComment(address, u"");
      model.erase(address);
    }
  }
  ASSERT_EQ(comments.Count(), static_cast<std::int32_t>(model.size()));
  std::int32_t i = 0;
  for (const auto& [address, text] : model) {
    ASSERT_EQ(comments.At(i).address, address);
    ASSERT_EQ(std::u16string(comments.At(i).text), text);
    ASSERT_EQ(comments.GetComment(address), text.c_str());
    ++i;
  }
  for (Address a = 0x1000; a < 0x1000 + 5000; ++a) {
    ASSERT_EQ(comments.TextAt(a) != nullptr, model.count(a) != 0) << a;
  }
}

}  // namespace
}  // namespace kv
