// The 3DNow! suffix table: the mnemonic of a 0F 0F instruction by the byte
// that follows its operands. Undefined suffixes keep "#3D".
#pragma once

#include <array>
#include <cstdint>

#include "decode/names_table.h"

namespace kv {
namespace opcode {

struct ThreeDNowSuffix {
  std::uint8_t suffix;
  std::uint16_t mnemonic;
};

inline constexpr ThreeDNowSuffix kThreeDNowSuffixes[] = {
    {0x0C, MnemonicIndex("pi2fw")},    {0x0D, MnemonicIndex("pi2fd")},
    {0x1C, MnemonicIndex("pf2iw")},    {0x1D, MnemonicIndex("pf2id")},
    {0x8A, MnemonicIndex("pfnacc")},   {0x8E, MnemonicIndex("pfpnacc")},
    {0x90, MnemonicIndex("pfcmpge")},  {0x94, MnemonicIndex("pfmin")},
    {0x96, MnemonicIndex("pfrcp")},    {0x97, MnemonicIndex("pfrsqrt")},
    {0x9A, MnemonicIndex("pfsub")},    {0x9E, MnemonicIndex("pfadd")},
    {0xA0, MnemonicIndex("pfcmpgt")},  {0xA4, MnemonicIndex("pfmax")},
    {0xA6, MnemonicIndex("pfrcpit1")}, {0xA7, MnemonicIndex("pfrsqit1")},
    {0xAA, MnemonicIndex("pfsubr")},   {0xAE, MnemonicIndex("pfacc")},
    {0xB0, MnemonicIndex("pfcmpeq")},  {0xB4, MnemonicIndex("pfmul")},
    {0xB6, MnemonicIndex("pfrcpit2")}, {0xB7, MnemonicIndex("pmulhrw")},
    {0xBB, MnemonicIndex("pswapd")},   {0xBF, MnemonicIndex("pavgusb")},
};

// 256 mnemonic indexes by suffix byte.
inline constexpr std::array<std::uint16_t, 256> kThreeDNowTable = [] {
  std::array<std::uint16_t, 256> table{};
  table.fill(kMnemonic3DNow);
  for (const ThreeDNowSuffix& s : kThreeDNowSuffixes) table[s.suffix] = s.mnemonic;
  return table;
}();

}  // namespace opcode
}  // namespace kv
