// DecodeIa32: one x86 instruction of 16-, 32- or 64-bit code into a
// DECODE_DATA record.
//
// The decode is one pass over the bytes in fixed steps (prefixes, REX,
// escape, sizes, table walk, ModRM/SIB, operands, final checks), driven by
// the constant tables of opcode_maps.h and its neighbours. It never
// allocates and never throws. It reads at most 25 bytes of the buffer (an
// accepted instruction has at most 15; the rest is looked at while an
// over-long one is rejected), so the buffer must allow 25 bytes to be read.
// Every outcome, valid or not, has a length of 1 to 15.
#pragma once

#include <cstdint>

#include "decode/decode_data.h"
#include "foundation/types.h"

namespace kv {

// Clears record and decodes the instruction at bytes as if it stood at
// address, in code of mode_bits (16, 32 or 64; any other value decodes as
// 32-bit code) with the given option word. Returns the length.
int DecodeIa32(DECODE_DATA& record, int mode_bits, Address address, const std::uint8_t* bytes,
               std::uint32_t options);

}  // namespace kv
