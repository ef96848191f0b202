// Branch and reference targets of a decoded instruction.
//
// The reference scan decodes every instruction of the code and records the
// addresses each refers to: the target of a relative branch or call, the
// address in a memory operand's 32-bit displacement, a 32-bit immediate that
// mov or push loads, a direct offset. ComputeTargets extracts them from a
// DECODE_DATA into a TARGET_DATA; it judges nothing (the caller checks that an
// address lies in a segment). An instruction yields at most two targets.
//
// RelativeTarget and DisplacementValue are the one definition of those
// addresses: the instruction text prints and names exactly what they return.
#pragma once

#include <cstdint>

#include "decode/decode_data.h"
#include "foundation/types.h"

namespace kv {

// One target; `reserved` stays 0.
struct _TARGET {
  Address address;
  std::uint32_t flags;  // kTargetFlag*
  std::uint32_t reserved;
};

// The targets of one instruction; entries past the returned count are zero.
struct TARGET_DATA {
  _TARGET targets[2];
};

// _TARGET::flags.
inline constexpr std::uint32_t kTargetFlagDirectCall = 0x1;  // a relative call
inline constexpr std::uint32_t kTargetFlagMemoryCall = 0x2;  // a call through the memory word at the address

// Clears *out and fills it from the record; returns the count (0, 1 or 2).
// A record with an error or without a mnemonic (an invalid instruction) has
// no targets.
int ComputeTargets(const DECODE_DATA& record, TARGET_DATA* out);

// The address a relative operand (type relative) leads to: address + length +
// value; in 32-bit code with the 66 prefix it wraps to 16 bits. Address sums
// are made on unsigned values so that no input overflows.
inline Address RelativeTarget(const DECODE_DATA& record, const OPERAND_DATA& operand) {
  const std::uint64_t target =
      static_cast<std::uint64_t>(record.address) + record.length + static_cast<std::uint64_t>(operand.value);
  if (record.mode == 4 && (record.prefixFlags & kPrefixFlagOperandSize) != 0) {
    return static_cast<Address>(target & 0xFFFF);
  }
  return static_cast<Address>(target);
}

// The address value of a memory operand's displacement: RIP-relative ones
// from the end of the instruction (wrapped to 32 bits with a 32-bit address
// size); sign-extended in 64-bit code or with a base register; a direct
// 16-bit address as its 16-bit value; otherwise the unsigned 32-bit value.
inline std::int64_t DisplacementValue(const DECODE_DATA& record, const OPERAND_DATA& operand) {
  const std::int32_t displacement = MemoryDisplacement(operand);
  if ((operand.flags & kOperandFlagRipRelative) != 0) {
    const std::uint64_t target = static_cast<std::uint64_t>(record.address) + record.length +
                                 static_cast<std::uint64_t>(static_cast<std::int64_t>(displacement));
    // With the 67 prefix the instruction pointer is 32 bits wide.
    return static_cast<std::int64_t>(record.addressSize == 4 ? target & 0xFFFFFFFF : target);
  }
  if (record.mode == 8 || (operand.flags & kOperandFlagBase) != 0) return displacement;
  // A direct address of 16-bit addressing is a 16-bit offset, not its
  // sign-extension (8000-FFFF are not addresses near 4 GB).
  if (record.addressSize == 2) return static_cast<std::uint16_t>(displacement);
  return static_cast<std::uint32_t>(displacement);
}

}  // namespace kv
