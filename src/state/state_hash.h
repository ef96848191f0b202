// HashBytes: a 64-bit content hash (the XXH64 function) for telling whether a
// file is the one a saved state was made of, and whether a part of a state
// still holds what was written into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class StateHasher {
 public:
  explicit StateHasher(std::uint64_t seed = 0);
  void Add(const void* data, std::size_t size);
  std::uint64_t Digest() const;

 private:
  std::uint64_t lanes_[4];
  std::uint8_t pending_[32];
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t seed_;
};

std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed = 0);

}  // namespace kv
