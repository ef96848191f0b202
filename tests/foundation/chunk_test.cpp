// Chunk containers: the chunk layout, the moving rules checked against a
// std::vector model under random InsertGap/Erase/Append, the lower-bound Find
// and the placement rules of Add, text keys by code unit, pointer tables and
// CountInRange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/chunk.h"

namespace kv {
namespace {

// Keyed by address in TChunkSortKey<Rec, std::int64_t>; tag tells records with equal keys apart so
// their placement can be checked.
struct Rec {
  std::int64_t address;
  std::int32_t tag;
  std::int32_t pad;
};

// Used with TChunkField<&Named::text>, so the key is the pointed text; the test's pointers are
// string literals.
struct Named {
  std::int64_t address;
  const char16_t* text;
};

// TChunkSort orders whole records with this operator: by from, then by to.
struct Pair {
  std::int64_t from;
  std::int64_t to;
  bool operator<(const Pair& o) const { return from != o.from ? from < o.from : to < o.to; }
};

// Stored only by pointer in TChunkPtrSortKey and keyed by start.
struct Segment {
  virtual ~Segment() = default;
  std::int64_t start;
};

// ASSERT inside a helper returns only from the helper, so callers keep running after a mismatch.
void ExpectContents(const TChunk<int>& table, const std::vector<int>& model) {
  ASSERT_EQ(table.Count(), static_cast<int>(model.size()));
  for (int i = 0; i < table.Count(); ++i) ASSERT_EQ(table.At(i), model[static_cast<std::size_t>(i)]) << "index " << i;
}

// Twenty appends fill three chunks of eight (capacity 24). Element 17 sits in chunk 2 at offset 17
// - 16 = 1.
TEST(Chunk, TwentyElementsInChunksOfEight) {
  TChunk<int> table(8);
  EXPECT_EQ(table.ChunkCount(), 0);
  for (int i = 0; i < 20; ++i) table.Append(i * 10);
  EXPECT_EQ(table.Count(), 20);
  EXPECT_EQ(table.Capacity(), 24);
  ASSERT_EQ(table.ChunkCount(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(table.Chunk(k).BaseIndex(), 8 * k);
    EXPECT_EQ(table.Chunk(k).Size(), 8);
  }
  EXPECT_EQ(table.ChunkOf(17), 2);
  EXPECT_EQ(&table.At(17), table.Chunk(2).Data() + 1);
  EXPECT_EQ(table.At(17), 170);
}

// Appends add chunks instead of moving stored ones, so the first element's address stays valid
// after 1000 more appends.
TEST(Chunk, AppendNeverMovesStoredElements) {
  TChunk<int> table(4);
  int* first = &table.Append(1);
  for (int i = 0; i < 1000; ++i) table.Append(i);
  EXPECT_EQ(first, &table.At(0));
  EXPECT_EQ(*first, 1);
}

// Reset(32) empties the table and frees every chunk. The 40 appends that follow give a first chunk
// of size 32 and a second chunk of size 8 at base 32.
TEST(Chunk, ReserveAndReset) {
  TChunk<int> table(8);
  table.Reserve(8);
  EXPECT_EQ(table.Capacity(), 16);
  EXPECT_EQ(table.Count(), 0);
  table.Append(5);
  table.Reset(32);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Capacity(), 0);
  EXPECT_EQ(table.ChunkCount(), 0);
  for (int i = 0; i < 40; ++i) table.Append(i);
  EXPECT_EQ(table.Chunk(0).Size(), 32);
  EXPECT_EQ(table.Chunk(1).BaseIndex(), 32);
  EXPECT_EQ(table.Chunk(1).Size(), 8);
  EXPECT_EQ(table.ChunkOf(39), 1);
  EXPECT_EQ(table.At(39), 39);
  table.Reset(4);  // never shrinks the first chunk
  table.Append(1);
  EXPECT_EQ(table.Chunk(0).Size(), 32);
}

// A chunk size of 0 must still store and index elements.
TEST(Chunk, DegenerateChunkSizeStillWorks) {
  TChunk<int> table(0);
  for (int i = 0; i < 5; ++i) table.Append(i);
  EXPECT_EQ(table.Count(), 5);
  EXPECT_EQ(table.At(4), 4);
}

// Erase returns how many elements it removed. It is clamped at the end, so (3,5) removes 2. A
// start at or past the count, a negative start or a zero count removes nothing. Chunks of 2 make
// most erasures cross chunk borders.
TEST(Chunk, EraseRules) {
  struct Case {
    int i, n, returned;
    std::vector<int> left;
  };
  const Case cases[] = {
      {0, 2, 2, {2, 3, 4}},       {3, 5, 2, {0, 1, 2}},  {5, 1, 0, {0, 1, 2, 3, 4}},
      {9, 1, 0, {0, 1, 2, 3, 4}}, {1, 0, 0, {0, 1, 2, 3, 4}}, {-1, 2, 0, {0, 1, 2, 3, 4}},
      {0, 5, 5, {}},              {4, 1, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    TChunk<int> table(2);
    for (int v = 0; v < 5; ++v) table.Append(v);
    EXPECT_EQ(table.Erase(c.i, c.n), c.returned) << c.i << "," << c.n;
    ExpectContents(table, c.left);
  }
}

// A negative index, a zero count and an index past the count (7 > 6) each return 0 and leave the
// count alone. An index equal to the count inserts at the end. The test writes the gap before
// checking it.
TEST(Chunk, InsertGapRules) {
  TChunk<int> table(4);
  for (int v = 0; v < 6; ++v) table.Append(v);
  EXPECT_EQ(table.InsertGap(-1, 2), 0);
  EXPECT_EQ(table.InsertGap(2, 0), 0);
  EXPECT_EQ(table.InsertGap(7, 1), 0);
  EXPECT_EQ(table.Count(), 6);
  // Across the border of the first and second chunk.
  ASSERT_EQ(table.InsertGap(3, 3), 3);
  for (int k = 0; k < 3; ++k) table.At(3 + k) = 100 + k;
  ExpectContents(table, {0, 1, 2, 100, 101, 102, 3, 4, 5});
  ASSERT_EQ(table.InsertGap(9, 1), 1);  // at the end
  table.At(9) = 9;
  ExpectContents(table, {0, 1, 2, 100, 101, 102, 3, 4, 5, 9});
}

// Random operations on small chunks so that nearly every move crosses chunk
// borders on both sides, with gaps wider than a chunk.
TEST(Chunk, RandomOperationsMatchVectorModel) {
  // Each chunk size has its own fixed seed, so every run repeats the same operations. Inserts may
  // land at any index from 0 to the count. Erase starts may reach count + 2, so erasures past the
  // end are exercised.
  for (int chunkSize : {1, 3, 8}) {
    std::mt19937 random(1234u + static_cast<unsigned>(chunkSize));
    TChunk<int> table(chunkSize);
    std::vector<int> model;
    int next = 0;
    for (int step = 0; step < 3000; ++step) {
      const int count = static_cast<int>(model.size());
      switch (random() % 3) {
        case 0: {
          const int i = static_cast<int>(random() % static_cast<unsigned>(count + 1));
          const int n = 1 + static_cast<int>(random() % 20);
          ASSERT_EQ(table.InsertGap(i, n), n);
          for (int k = 0; k < n; ++k) table.At(i + k) = next + k;
          for (int k = 0; k < n; ++k) model.insert(model.begin() + i + k, next + k);
          next += n;
          break;
        }
        case 1: {
          const int i = static_cast<int>(random() % static_cast<unsigned>(count + 3));
          const int n = 1 + static_cast<int>(random() % 15);
          // For example, count 10, i 8 and n 5 expect 2 removed; i 10 or more expects 0.
          const int expected = i >= count ? 0 : std::min(n, count - i);
          ASSERT_EQ(table.Erase(i, n), expected);
          if (expected > 0) model.erase(model.begin() + i, model.begin() + i + expected);
          break;
        }
        default:
          table.Append(next);
          model.push_back(next++);
          break;
      }
      if (step % 50 == 0) ExpectContents(table, model);
    }
    ExpectContents(table, model);
  }
}

// Find returns the index of the first equal key, or the complement of the insertion point. For -5,
// 10, 20, 20, 20, 30, key 15 gives ~2 and key 31 gives ~6.
TEST(ChunkSortKey, FindIsALowerBound) {
  TChunkSortKey<Rec, std::int64_t> table(4);
  EXPECT_EQ(table.Find(5), -1);  // ~0 on an empty table
  for (std::int64_t a : {10, 20, 20, 20, 30, -5}) table.Add({a, 0, 0});
  struct Case {
    std::int64_t key;
    int result;
  };
  const Case cases[] = {{-5, 0}, {10, 1}, {20, 2}, {30, 5}, {-6, ~0}, {15, ~2}, {25, ~5}, {31, ~6}};
  for (const Case& c : cases) EXPECT_EQ(table.Find(c.key), c.result) << c.key;
}

// Find remembers where its last searches ended; whatever the order of the
// lookups (rising runs, two runs interleaved, random keys) and whatever the
// table went through in between (erasures that leave the remembered index
// past the end, insertions before it), every answer is the lower bound.
TEST(ChunkSortKey, FindStaysALowerBoundWhateverTheLookupOrder) {
  std::mt19937 rng(7);
  TChunkSortKey<Rec, std::int64_t> table(16);
  std::vector<std::int64_t> model;
  // The expected answer comes from std::lower_bound on the sorted model, as p on a hit or ~p on a
  // miss.
  auto check = [&](std::int64_t key) {
    const auto at = std::lower_bound(model.begin(), model.end(), key);
    const int p = static_cast<int>(at - model.begin());
    const int expected = at != model.end() && *at == key ? p : ~p;
    ASSERT_EQ(table.Find(key), expected) << "key " << key << ", " << model.size() << " records";
  };
  for (int round = 0; round < 40; ++round) {
    const int adds = static_cast<int>(rng() % 300);
    for (int i = 0; i < adds; ++i) {
      const std::int64_t key = static_cast<std::int64_t>(rng() % 1000);
      table.Add({key, 0, 0});
      model.insert(std::upper_bound(model.begin(), model.end(), key), key);  // any place among equals
    }
    // Rising keys start at -2 and step by 0 to 3; random keys run from -5 to 1004, so misses occur
    // below, inside and above the stored range.
    std::int64_t rising = -2;
    for (int i = 0; i < 200; ++i) {
      switch (rng() % 3) {
        case 0: rising += static_cast<std::int64_t>(rng() % 4); ASSERT_NO_FATAL_FAILURE(check(rising)); break;
        case 1: ASSERT_NO_FATAL_FAILURE(check(static_cast<std::int64_t>(rng() % 1010) - 5)); break;
        default: ASSERT_NO_FATAL_FAILURE(check(rising + 1)); break;
      }
    }
    // Cut the table from a random place (often below the remembered index).
    if (!model.empty()) {
      // n ranges from 0 to the rest of the table, so an empty cut and a cut to the end both occur.
      const int from = static_cast<int>(rng() % model.size());
      const int n = static_cast<int>(rng() % (model.size() - static_cast<std::size_t>(from) + 1));
      table.Erase(from, n);
      model.erase(model.begin() + from, model.begin() + from + n);
    }
    // Checks one key above every stored key and the lowest stored key after the cut.
    ASSERT_NO_FATAL_FAILURE(check(1000));
    ASSERT_NO_FATAL_FAILURE(check(0));
  }
}

// Each new record with key 5 is placed before the records with key 5 already stored, so tags 1, 2,
// 3 end up as 3, 2, 1. Key 9 is larger than all stored keys and lands at the end, index 4.
TEST(ChunkSortKey, AddPlacesEqualKeysFirstAndAppendsAscending) {
  TChunkSortKey<Rec, std::int64_t> table(2);
  EXPECT_EQ(table.Add({1, 0, 0}), 0);
  EXPECT_EQ(table.Add({5, 1, 0}), 1);
  EXPECT_EQ(table.Add({5, 2, 0}), 1);
  EXPECT_EQ(table.Add({5, 3, 0}), 1);
  EXPECT_EQ(table.Add({9, 4, 0}), 4);
  // A fourth record with the key of three stored ones goes before them.
  EXPECT_EQ(table.Add({5, 5, 0}), 1);
  const int expectedTags[] = {0, 5, 3, 2, 1, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(table.At(i).tag, expectedTags[i]) << i;
  // Adding a copy of a stored element is safe although the element moves.
  EXPECT_EQ(table.Add(table.At(1)), 1);
  EXPECT_EQ(table.At(1).tag, 5);
  EXPECT_EQ(table.At(2).tag, 5);
}

// Address is signed, so INT64_MIN and -1 sort before 0, and 0xFFFFFFFF sorts before 0x100000000.
TEST(ChunkSortKey, KeysAreSignedAddresses) {
  TChunkSortKey<Rec, Address> table(8);
  for (Address a : {Address{0x100000000}, Address{-1}, Address{0xFFFFFFFF}, Address{INT64_MIN}, Address{0}})
    table.Add({a, 0, 0});
  const Address expected[] = {INT64_MIN, -1, 0, 0xFFFFFFFF, 0x100000000};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(table.At(i).address, expected[i]);
}

// Order follows UTF-16 unit values: empty text first, capitals before lower case, "a" before "ab",
// and 0xE9 and 0xFFFF after ASCII. u"b" falls after "ab", which gives ~5.
TEST(ChunkSortKey, TextKeysCompareByCodeUnit) {
  TChunkSortKey<Named, const char16_t*, TChunkField<&Named::text>> table(3);
  const char16_t* texts[] = {u"a", u"B", u"\u00E9", u"\xFFFF", u"ab", u"", u"A"};
  for (const char16_t* t : texts) table.Add({0, t});
  const char16_t* expected[] = {u"", u"A", u"B", u"a", u"ab", u"\u00E9", u"\xFFFF"};
  ASSERT_EQ(table.Count(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CompareUnits(table.At(i).text, expected[i]), 0) << i;
  // The key is compared by content, not by pointer.
  const std::u16string probe = u"B";
  EXPECT_EQ(table.Find(probe.c_str()), 2);
  EXPECT_EQ(table.Find(u"b"), ~5);
  EXPECT_LT(CompareUnits(u"B", u"a"), 0);
  EXPECT_LT(CompareUnits(nullptr, u"a"), 0);
  EXPECT_EQ(CompareUnits(nullptr, u""), 0);
}

// AddUnique returns the index of the inserted or already stored record and reports through added
// which case happened; the duplicate {0x10, 5} is found at index 1 and the count stays 5.
TEST(ChunkSort, WholeRecordOrderAddUniqueAndCountInRange) {
  TChunkSort<Pair> pairs(4);
  bool added = false;
  EXPECT_EQ(pairs.AddUnique({0x20, 1}, &added), 0);
  EXPECT_TRUE(added);
  pairs.AddUnique({0x10, 5});
  pairs.AddUnique({0x10, 2});
  pairs.AddUnique({0x30, 0});
  pairs.AddUnique({0x20, 0});
  EXPECT_EQ(pairs.AddUnique({0x10, 5}, &added), 1);
  EXPECT_FALSE(added);
  EXPECT_EQ(pairs.Count(), 5);
  const Pair expected[] = {{0x10, 2}, {0x10, 5}, {0x20, 0}, {0x20, 1}, {0x30, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pairs.At(i).from, expected[i].from);
    EXPECT_EQ(pairs.At(i).to, expected[i].to);
  }
  struct Case {
    Address from, length;
    int count;
  };
  // CountInRange counts records whose from lies in [from, from + length). For example, 0x10 with
  // length 0x11 covers 0x10 up to 0x20, giving 4; a zero or negative length gives 0; INT64_MAX
  // from 0x20 still counts the 3 records from 0x20 on.
  const Case cases[] = {{0x10, 1, 2},  {0x10, 0x10, 2}, {0x10, 0x11, 4}, {0, 0x100, 5}, {0x11, 0x0F, 0},
                        {0x31, 10, 0}, {0x10, 0, 0},    {0x10, -5, 0},   {0x20, INT64_MAX, 3}};
  for (const Case& c : cases) EXPECT_EQ(pairs.CountInRange(c.from, c.length), c.count) << c.from << "+" << c.length;
}

// The pointers are sorted by the start of the record each points to, and Find searches those
// starts. The inner scope destroys the table while the records stay readable.
TEST(ChunkPtrSortKey, KeysComeFromThePointedRecord) {
  Segment a, b, c;
  a.start = 0x3000;
  b.start = 0x1000;
  c.start = 0x2000;
  {
    TChunkPtrSortKey<Segment*, Address, TChunkField<&Segment::start>> list(8);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_EQ(list.At(0), &b);
    EXPECT_EQ(list.At(1), &c);
    EXPECT_EQ(list.At(2), &a);
    EXPECT_EQ(list.Find(0x2000), 1);
    EXPECT_EQ(list.Find(0x2500), ~2);
  }
  // The table does not own the records.
  EXPECT_EQ(a.start, 0x3000);
}

}  // namespace
}  // namespace kv
