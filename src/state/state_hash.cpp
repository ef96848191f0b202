/*
 * Computes a 64-bit streaming hash. StateHasher accepts bytes through Add in any split and gives
 * the same Digest as for the same bytes added at once, which is what HashBytes does. Four lanes
 * each take one 8-byte word of every full 32-byte stripe. Bytes short of a stripe wait in pending_
 * until a later Add completes the stripe or Digest folds them in.
 */
#include "state/state_hash.h"

#include <cstring>

namespace kv {
namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ull;

// Every call in this file rotates by 1 to 63, so neither shift reaches 64.
inline std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
inline std::uint64_t Read64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian hosts only, as the rest of the program
}
inline std::uint32_t Read32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kP2;
  return Rotl(acc, 31) * kP1;
}
inline std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kP1 + kP4;
}

}  // namespace

StateHasher::StateHasher(std::uint64_t seed)
    : lanes_{seed + kP1 + kP2, seed + kP2, seed, seed - kP1}, seed_(seed) {}

void StateHasher::Add(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  total_ += size;
  // Until a stripe is complete the bytes are only buffered: adding 10 bytes and then 15 leaves 25
  // pending and no lane changed.
  if (pendingSize_ + size < 32) {
    std::memcpy(pending_ + pendingSize_, p, size);
    pendingSize_ += size;
    return;
  }
  if (pendingSize_ > 0) {
    // A partly filled buffer is topped up to a whole stripe first, so stripes follow the byte
    // stream and not the Add calls.
    const std::size_t fill = 32 - pendingSize_;
    std::memcpy(pending_ + pendingSize_, p, fill);
    for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Read64(pending_ + 8 * i));
    p += fill;
    size -= fill;
    pendingSize_ = 0;
  }
  while (size >= 32) {
    for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Read64(p + 8 * i));
    p += 32;
    size -= 32;
  }
  // The remainder is under 32 bytes and is kept for the next Add or for Digest.
  std::memcpy(pending_, p, size);
  pendingSize_ = size;
}

std::uint64_t StateHasher::Digest() const {
  std::uint64_t h;
  // The lanes count only once at least one full stripe has been taken in; shorter input starts
  // from the seed and is mixed only through the tail loops below.
  if (total_ >= 32) {
    h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    for (int i = 0; i < 4; ++i) h = Merge(h, lanes_[i]);
  } else {
    h = seed_ + kP5;
  }
  h += total_;
  const std::uint8_t* p = pending_;
  std::size_t left = pendingSize_;
  // The tail is taken as 8-byte words, then one 4-byte word, then single bytes: 13 pending bytes
  // give one 8-byte word, one 4-byte word and one byte.
  while (left >= 8) {
    h ^= Round(0, Read64(p));
    h = Rotl(h, 27) * kP1 + kP4;
    p += 8;
    left -= 8;
  }
  if (left >= 4) {
    h ^= static_cast<std::uint64_t>(Read32(p)) * kP1;
    h = Rotl(h, 23) * kP2 + kP3;
    p += 4;
    left -= 4;
  }
  while (left > 0) {
    h ^= (*p++) * kP5;
    h = Rotl(h, 11) * kP1;
    --left;
  }
  // Digest changes no member, so it can be called at any point and Add can continue afterwards.
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
  StateHasher hasher(seed);
  hasher.Add(data, size);
  return hasher.Digest();
}

}  // namespace kv
