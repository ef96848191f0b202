// Test helpers for the instruction text and the targets: a document fake
// (segments, names, bytes) and builders of hand-made DECODE_DATA records in
// the form the decoder fills them.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "decode/decode_data.h"
#include "decode/decode_host.h"
#include "decode/names_table.h"

namespace kv::test {

// A document with segments, names and bytes, all given by the test.
class FakeDocument : public DecodeHost {
 public:
  // Segments are kept in the order added and may overlap or repeat; IsInSegment accepts an address
  // covered by any of them.
  void AddSegment(Address start, Address size) { segments_.emplace_back(start, size); }
  // A later name at the same address replaces the earlier one, which is how tests swap the name at
  // one address between checks.
  void AddName(Address address, std::u16string name) { names_[address] = std::move(name); }
  // Each byte is stored under its own address, so a later call overwrites single bytes and
  // untouched addresses stay unreadable.
  void PutBytes(Address address, std::vector<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes_[address + static_cast<Address>(i)] = bytes[i];
  }

  // Copies from consecutive addresses until one has no byte and returns how many were found; four
  // bytes put at 1000FFFC therefore give 4 for any larger request.
  int ReadBytes(Address address, void* out, int count) const override {
    int n = 0;
    for (; n < count; ++n) {
      auto it = bytes_.find(address + n);
      if (it == bytes_.end()) break;
      static_cast<std::uint8_t*>(out)[n] = it->second;
    }
    return n;
  }
  bool IsInSegment(Address address) const override {
    // The test is written as address - start < size; with start 0x10000000 and size 0x10000,
    // 0x1000FFFF is inside and 0x10010000 is not.
    for (const auto& [start, size] : segments_) {
      if (address >= start && address - start < size) return true;
    }
    return false;
  }
  int NameAt(Address address, char16_t* out, int capacity) const override {
    // Every request is counted, found or not, so a test can show that a path made no lookup by
    // comparing name_requests before and after.
    ++name_requests_;
    auto it = names_.find(address);
    if (it == names_.end()) {
      out[0] = 0;
      return 0;
    }
    const int length = static_cast<int>(it->second.size());
    // Copies at most capacity - 1 units and always terminates, so a 300-unit name with capacity
    // 256 returns 255; the caller must pass a capacity of at least 1.
    const int copied = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(out, it->second.data(), sizeof(char16_t) * static_cast<std::size_t>(copied));
    out[copied] = 0;
    return copied;
  }
  int name_requests() const { return name_requests_; }

 private:
  std::vector<std::pair<Address, Address>> segments_;
  std::map<Address, std::u16string> names_;
  std::map<Address, std::uint8_t> bytes_;
  // Mutable because NameAt is const yet must count its calls.
  mutable int name_requests_ = 0;
};

// The bytes of a text like "8B 45 08", followed by zeros up to 32 bytes so
// that a decode may read its 25 bytes.
inline std::vector<std::uint8_t> HexBytes(const char* text) {
  std::vector<std::uint8_t> bytes;
  // Spaces are skipped wherever they appear, so "8B4508" and "8B 45 08" give the same bytes.
  for (const char* p = text; *p != 0;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    // A lone final digit advances by one so the loop stops on the terminator; std::stoi reads that
    // digit alone.
    p += p[1] != 0 ? 2 : 1;
  }
  // Short inputs are padded to 32 bytes and longer ones get 25 zeros more; "8B 45 08" gives 3
  // bytes and then 29 zeros.
  bytes.resize(bytes.size() < 32 ? 32 : bytes.size() + 25, 0);
  return bytes;
}

// A wide text of ASCII characters as narrow text; other units become '?'.
inline std::string Narrow(const char16_t* text) {
  std::string out;
  // Any unit at or above 0x80 becomes '?', so a comparison with narrow text matches only for
  // ASCII.
  for (; *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// Operand builders.
inline OPERAND_DATA Reg(int registerClass, int number, int size) {
  OPERAND_DATA op{};
  op.operandType = kOperandRegister;
  // The number sits in the low bits and the class from bit 8 up; class 2 with number 3 gives
  // 0x203.
  op.value = number | (registerClass << 8);
  op.size = static_cast<std::uint8_t>(size);
  return op;
}
inline OPERAND_DATA Gpr(int number, int size) { return Reg(kRegisterGeneral, number, size); }

inline OPERAND_DATA Imm(std::int64_t value, int size, bool plain = false) {
  OPERAND_DATA op{};
  op.operandType = kOperandImmediate;
  op.value = value;
  op.size = static_cast<std::uint8_t>(size);
  // Immediates are plain only when asked, while Rel below always sets the flag.
  op.flags = plain ? kOperandFlagPlain : 0;
  return op;
}

inline OPERAND_DATA Rel(std::int64_t value, int size) {
  OPERAND_DATA op{};
  op.operandType = kOperandRelative;
  op.value = value;
  op.size = static_cast<std::uint8_t>(size);
  op.flags = kOperandFlagPlain;
  return op;
}

// A memory operand; base/index -1 for none, dispWidth 0 for no displacement.
struct MemSpec {
  int base = -1;
  int index = -1;
  int scale = 0;
  std::int32_t disp = 0;
  int dispWidth = 0;
  int ptrSize = 0;
  int segment = 0;
  bool rip = false;
};
inline OPERAND_DATA Mem(const MemSpec& m) {
  OPERAND_DATA op{};
  op.operandType = kOperandMemory;
  // The displacement keeps only its 32 bits, with no sign extension: -16 is stored as FFFFFFF0.
  // Base goes at bit 32, index at bit 40 and scale at bit 48, so base 6, scale 2, disp 0x10001000
  // gives 0x0002000610001000.
  std::uint64_t value = static_cast<std::uint32_t>(m.disp);
  if (m.base >= 0) {
    value |= static_cast<std::uint64_t>(m.base) << 32;
    op.flags |= kOperandFlagBase;
  }
  if (m.index >= 0) {
    value |= static_cast<std::uint64_t>(m.index) << 40;
    op.flags |= kOperandFlagIndex;
  }
  value |= static_cast<std::uint64_t>(m.scale) << 48;
  // The displacement bits are stored even when the width is 0; only the flag tells whether they
  // count.
  if (m.dispWidth != 0) op.flags |= kOperandFlagDisplacement;
  if (m.rip) op.flags |= kOperandFlagRipRelative;
  op.value = static_cast<std::int64_t>(value);
  // For memory operands size holds the displacement width and ptrSize the size of the memory
  // itself.
  op.size = static_cast<std::uint8_t>(m.dispWidth);
  op.ptrSize = static_cast<std::uint8_t>(m.ptrSize);
  op.segment = static_cast<std::uint8_t>(m.segment);
  return op;
}

inline OPERAND_DATA Offset(std::int64_t value, int addressSize, int segment = 0) {
  OPERAND_DATA op{};
  op.operandType = kOperandDirectOffset;
  op.value = value;
  op.size = static_cast<std::uint8_t>(addressSize);
  op.segment = static_cast<std::uint8_t>(segment);
  return op;
}

inline OPERAND_DATA Far(std::uint32_t selector, std::uint32_t offset, int ptrSize) {
  OPERAND_DATA op{};
  op.operandType = kOperandFarPointer;
  // The selector goes in the low 32 bits and the offset in the high 32.
  op.value = static_cast<std::int64_t>(selector | (static_cast<std::uint64_t>(offset) << 32));
  op.ptrSize = static_cast<std::uint8_t>(ptrSize);
  return op;
}

inline OPERAND_DATA Service(int service, int device) {
  OPERAND_DATA op{};
  op.operandType = kOperandServicePair;
  // The service takes the low 16 bits and the device starts at bit 16.
  op.value = service | (device << 16);
  op.size = 4;
  return op;
}

// A record as a decode leaves it; modeBytes 2, 4 or 8, address size and
// operand size from the mode unless the test changes them.
struct Rec {
  DECODE_DATA d{};
  Rec(int modeBytes, Address address, int length, std::uint32_t mnemonic,
      std::vector<OPERAND_DATA> operands = {}) {
    d.mode = static_cast<std::uint8_t>(modeBytes);
    d.addressSize = static_cast<std::uint8_t>(modeBytes);
    // 64-bit mode keeps a 4-byte operand size, as 2- and 4-byte modes use their own width.
    d.operandSize = static_cast<std::uint8_t>(modeBytes == 8 ? 4 : modeBytes);
    d.address = address;
    d.length = static_cast<std::uint8_t>(length);
    d.options = kStartupDecodeOptions;
    // The entry packs the mnemonic, the operand count and every valid bit into one word.
    d.entry = mnemonic | (static_cast<std::uint32_t>(operands.size()) << kEntryCountShift) |
              kEntryValidAll;
    for (std::size_t i = 0; i < operands.size() && i < 4; ++i) {
      d.operands[i] = operands[i];
      d.operands[i].owner = &d;
      // The record's memory flag is set as soon as any operand is a memory operand.
      if (operands[i].operandType == kOperandMemory) d.instructionFlags |= kInstructionFlagMemory;
    }
  }
  // The setters return the record so that a test can chain them after construction, as in
  // Rec(...).Prefix66().
  Rec& Options(std::uint32_t o) { d.options = o; return *this; }
  Rec& Error(int e) { d.error = static_cast<std::uint8_t>(e); return *this; }
  Rec& Repeat(int prefix) { d.repeatPrefix = static_cast<std::uint8_t>(prefix); return *this; }
  // A string record shows no explicit operands: the count drops to 0 while the operands already
  // stored stay in d.
  Rec& String() {
    d.instructionFlags |= kInstructionFlagString;
    d.entry = EntryWithCount(d.entry, 0);
    return *this;
  }
  Rec& Prefix66() { d.prefixFlags |= kPrefixFlagOperandSize; return *this; }
  Rec& AddressSize(int size) { d.addressSize = static_cast<std::uint8_t>(size); return *this; }
  Rec& RexByte(int rex) { d.rex = static_cast<std::uint8_t>(rex); return *this; }
  Rec& Count(int count) { d.entry = EntryWithCount(d.entry, static_cast<std::uint32_t>(count)); return *this; }
  // Only the mnemonic bits change; the count and valid bits are kept.
  Rec& Mnemonic(std::uint32_t m) { d.entry = (d.entry & ~kEntryMnemonicMask) | m; return *this; }
  Rec& Entry(std::uint32_t e) { d.entry = e; return *this; }
};

}  // namespace kv::test
