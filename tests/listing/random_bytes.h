// Random file bytes for the property tests of the makers and the walk: runs
// that the string makers and the decoder both like (text, zeros, line ends,
// UTF-16 letters) between plain noise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kv::testing_random {

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t i = 0;
  while (i < size) {
    const std::size_t run = std::min<std::size_t>(size - i, 1 + rng() % 24);
    const unsigned style = rng() % 5;
    for (std::size_t k = 0; k < run; ++k, ++i) {
      switch (style) {
        case 0: bytes[i] = static_cast<std::uint8_t>('a' + rng() % 26); break;
        case 1: bytes[i] = 0; break;
        case 2: bytes[i] = (k & 1) != 0 ? 0 : static_cast<std::uint8_t>('A' + rng() % 26); break;
        case 3: bytes[i] = (rng() % 2) != 0 ? 0x0D : 0x0A; break;
        default: bytes[i] = static_cast<std::uint8_t>(rng()); break;
      }
    }
  }
  return bytes;
}

}  // namespace kv::testing_random
