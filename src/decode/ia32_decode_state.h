// The state one decode shares between its steps, and the operand step.
//
// The record is the output; the state adds the buffer, the position of the
// next byte and the REX bits. Every byte is read through Byte(), which
// checks (in builds with assertions) that no read passes the 25-byte limit.
// Internal to the decoder: only ia32_decode.cpp and ia32_operands.cpp use it.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "decode/decode_data.h"

namespace kv::ia32 {

// Multi-byte fields are loaded whole; x86 byte order is the host's.
static_assert(std::endian::native == std::endian::little);

struct DecodeState {
  DECODE_DATA& record;
  const std::uint8_t* bytes;
  int position = 0;  // next byte to look at
  // Vector instructions (all 0 otherwise): the encoding family (simd_rows.h,
  // -1 outside the vector rows), the vector length field, W, the EVEX high
  // register bits (16 or 0) of reg, of a register rm and of a VSIB index, the
  // full vvvv, EVEX.b, the disp8 multiplier, and an error found in the prefix
  // that is reported after the operands.
  int family = -1;
  int vectorLength = 0;
  int w = 0;
  int regHigh = 0;
  int rmHigh = 0;
  int indexHigh = 0;
  int vvvv = 0;
  bool evexB = false;
  int disp8Scale = 1;
  std::uint8_t vectorError = 0;

  std::uint8_t Byte(int at) const {
    assert(at >= 0 && at < kDecodeReadLimit);
    return bytes[at];
  }
  // Little-endian value of width bytes (1, 2, 4 or 8) at at.
  std::uint64_t Read(int at, int width) const {
    assert(at >= 0 && at + width <= kDecodeReadLimit);
    switch (width) {
      case 1: return bytes[at];
      case 2: return Load<std::uint16_t>(at);
      case 4: return Load<std::uint32_t>(at);
      case 8: return Load<std::uint64_t>(at);
      default: return 0;
    }
  }
  template <typename T>
  T Load(int at) const {
    T value;
    std::memcpy(&value, bytes + at, sizeof(T));
    return value;
  }
  bool Is64() const { return record.mode == 8; }
  int RexR() const { return (record.rex >> 2) & 1; }
  int RexX() const { return (record.rex >> 1) & 1; }
  int RexB() const { return record.rex & 1; }
  int RexW() const { return (record.rex >> 3) & 1; }
};

// Size unit of an operand from its size code (1, 2, 4, 6, 8, 10, or the
// units 11 and 12 for 16 and 32 bytes; 0 for no size).
std::uint8_t SizeFromCode(std::uint8_t size_code, int operand_size, int mode);

// Decodes operand index of the accepted entry at offset at (the length so
// far) and returns how many bytes it consumes.
int DecodeOperand(DecodeState& state, int index, int at);

// The entry of a mandatory-prefix, 0F 38 or 0F 3A cell (control codes
// 0x4B1-0x4B3) of the two-byte map; reads the 0F 38 / 0F 3A opcode byte.
std::uint32_t LookupLegacyVectorRow(DecodeState& state, std::uint32_t entry);

// True when the one-byte opcode just read (C4, C5, 62, 8F) starts a VEX,
// EVEX or XOP prefix rather than les, lds, bound or pop.
bool IsVectorPrefix(const DecodeState& state);

// Reads a VEX, EVEX or XOP prefix whose first byte was taken as the opcode,
// then the opcode, and returns the entry of its row (or the invalid entry).
std::uint32_t DecodeVectorPrefix(DecodeState& state);

}  // namespace kv::ia32
