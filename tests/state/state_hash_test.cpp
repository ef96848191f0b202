// The content hash: the published XXH64 values, and the same digest whatever
// pieces the bytes arrive in (the file hash reads in blocks, a part in one).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/state_hash.h"

namespace kv {
namespace {

TEST(StateHash, KnownValues) {
  EXPECT_EQ(HashBytes("", 0), 0xEF46DB3751D8E999ull);
  EXPECT_EQ(HashBytes("abc", 3), 0x44BC2CF5AD770999ull);
}

TEST(StateHash, PiecesGiveTheSameDigestAsOneRun) {
  std::vector<std::uint8_t> bytes(301);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::size_t length : {0u, 1u, 7u, 31u, 32u, 33u, 64u, 100u, 301u}) {
    const std::uint64_t whole = HashBytes(bytes.data(), length, 5);
    for (std::size_t step : {1u, 3u, 8u, 31u, 32u, 45u}) {
      SCOPED_TRACE(std::to_string(length) + " in steps of " + std::to_string(step));
      StateHasher hasher(5);
      for (std::size_t at = 0; at < length; at += step) hasher.Add(bytes.data() + at, std::min(step, length - at));
      EXPECT_EQ(hasher.Digest(), whole);
    }
  }
  // Every byte and the seed count.
  std::vector<std::uint8_t> other = bytes;
  other[200] ^= 1;
  EXPECT_NE(HashBytes(other.data(), other.size()), HashBytes(bytes.data(), bytes.size()));
  EXPECT_NE(HashBytes(bytes.data(), bytes.size(), 1), HashBytes(bytes.data(), bytes.size(), 2));
}

}  // namespace
}  // namespace kv
