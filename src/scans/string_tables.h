// The character tables of the string scan and of the UTF-16 string maker.
//
// 8-bit: the bytes 08, 0A, 0C, 0D and 20-7E are text; the upper half (80-FF)
// is reserved for a code page and stays empty, so those bytes never belong
// to a found 8-bit string. Tab (09) is not text: a tab splits a string.
// UTF-16: one pointer per high byte, each to a 256-bit map or null. Text
// units are 0008, 000A, 000C, 000D, 0020-007E, 0401, 0410-044F and 0451.
// Everything here is constant data built at compile time.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

using UnitMap = std::array<std::uint64_t, 4>;

namespace string_tables_detail {

constexpr std::array<bool, 256> MakeByteTable() {
  std::array<bool, 256> table{};
  table[0x08] = table[0x0A] = table[0x0C] = table[0x0D] = true;
  for (int c = 0x20; c <= 0x7E; ++c) table[static_cast<std::size_t>(c)] = true;
  return table;
}

constexpr void SetUnit(UnitMap& map, int low) {
  map[static_cast<std::size_t>(low >> 6)] |= std::uint64_t{1} << (low & 63);
}

constexpr UnitMap MakeLatinMap() {
  UnitMap map{};
  for (int low : {0x08, 0x0A, 0x0C, 0x0D}) SetUnit(map, low);
  for (int low = 0x20; low <= 0x7E; ++low) SetUnit(map, low);
  return map;
}

constexpr UnitMap MakeCyrillicMap() {
  UnitMap map{};
  SetUnit(map, 0x01);
  SetUnit(map, 0x51);
  for (int low = 0x10; low <= 0x4F; ++low) SetUnit(map, low);
  return map;
}

inline constexpr UnitMap kLatinMap = MakeLatinMap();
inline constexpr UnitMap kCyrillicMap = MakeCyrillicMap();

constexpr std::array<const UnitMap*, 256> MakeUnitTable() {
  std::array<const UnitMap*, 256> table{};
  table[0x00] = &kLatinMap;
  table[0x04] = &kCyrillicMap;
  return table;
}

}  // namespace string_tables_detail

inline constexpr std::array<bool, 256> kStringByteTable = string_tables_detail::MakeByteTable();
inline constexpr std::array<const UnitMap*, 256> kStringUnitTable = string_tables_detail::MakeUnitTable();

inline bool IsStringByte(std::uint8_t byte) { return kStringByteTable[byte]; }

inline bool IsStringUnit(std::uint16_t unit) {
  const UnitMap* map = kStringUnitTable[unit >> 8];
  return map != nullptr && (((*map)[(unit & 0xFF) >> 6] >> (unit & 63)) & 1) != 0;
}

static_assert(!kStringByteTable[0x09] && kStringByteTable[0x0A] && kStringByteTable[0x7E] && !kStringByteTable[0x7F]);
static_assert(!kStringByteTable[0x80] && !kStringByteTable[0xFF] && !kStringByteTable[0x00]);

}  // namespace kv
