// The find flags: one 32-bit word with the mode, the slot and the options of
// a find, stored with each history entry.
//
//   bits 0-3   mode: 0 line find, 1 hex find, 2 string (offered by the
//              dialog, no search of its own)
//   bits 4-7   slot: 1 Find1, 2 Find2
//   0x100      up: from the end of the range to its start
//   0x200      start at the current position
//   0x400      the range is the listing selection
//   0x1000     search code segments          0x2000  search data segments
//   0x10000    line find: code lines         0x20000 line find: data lines
//   0x40000    line find: comments and names
//   bits 20-22 string choices (Ascii, Unicode at odd, at even addresses)
//   0x1000000  the document's string code page is OEM
//   0x2000000  line find: match case
#pragma once

#include <cstdint>

namespace kv {

inline constexpr std::uint32_t kFindModeMask = 0xF;
inline constexpr std::uint32_t kFindModeLine = 0;
inline constexpr std::uint32_t kFindModeHex = 1;
inline constexpr std::uint32_t kFindModeString = 2;
inline constexpr std::uint32_t kFindSlotMask = 0xF0;
inline constexpr int kFindSlotShift = 4;
inline constexpr std::uint32_t kFindUp = 0x100;
inline constexpr std::uint32_t kFindAtCurrent = 0x200;
inline constexpr std::uint32_t kFindSelection = 0x400;
inline constexpr std::uint32_t kFindCodeSegments = 0x1000;
inline constexpr std::uint32_t kFindDataSegments = 0x2000;
inline constexpr std::uint32_t kFindCodeLines = 0x10000;
inline constexpr std::uint32_t kFindDataLines = 0x20000;
inline constexpr std::uint32_t kFindComments = 0x40000;
inline constexpr std::uint32_t kFindAscii = 0x100000;
inline constexpr std::uint32_t kFindUnicodeOdd = 0x200000;
inline constexpr std::uint32_t kFindUnicodeEven = 0x400000;
inline constexpr std::uint32_t kFindStringChoices = kFindAscii | kFindUnicodeOdd | kFindUnicodeEven;
inline constexpr std::uint32_t kFindOem = 0x1000000;
inline constexpr std::uint32_t kFindMatchCase = 0x2000000;

// The identifiers of the two slots' results panes.
inline constexpr std::uint32_t kFind1PaneId = 226;
inline constexpr std::uint32_t kFind2PaneId = 227;

constexpr std::uint32_t FindMode(std::uint32_t flags) { return flags & kFindModeMask; }
// The slot number of the flags (1 or 2; anything else counts as 1).
constexpr int FindSlotNumber(std::uint32_t flags) {
  return ((flags & kFindSlotMask) >> kFindSlotShift) == 2 ? 2 : 1;
}
constexpr std::uint32_t WithFindSlot(std::uint32_t flags, int slotNumber) {
  return (flags & ~kFindSlotMask) | (static_cast<std::uint32_t>(slotNumber == 2 ? 2 : 1) << kFindSlotShift);
}

}  // namespace kv
