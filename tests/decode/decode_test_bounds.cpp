// The read limit: no decode reads more than 25 bytes of its buffer, and every
// decode of any bytes ends with a length of 1 to 15.
//
// The buffer is placed so that its 25th byte is the last byte before a page
// that cannot be read; a read past it ends the test with a fault. Inputs are
// the over-long shapes that read furthest, every one- and two-byte opcode with
// ModRM bytes that need SIB and displacements, and random bytes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode_test_support.h"

namespace kv {
namespace {

using decode_test::Hex;
using decode_test::Repeat;

class GuardedBuffer {
 public:
  GuardedBuffer() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    memory_ = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory_ == MAP_FAILED) {
      memory_ = nullptr;
      return;
    }
    mprotect(memory_ + page_, page_, PROT_NONE);
  }
  ~GuardedBuffer() {
    if (memory_) munmap(memory_, 2 * page_);
  }
  bool ok() const { return memory_ != nullptr; }
  // The 25 bytes just before the guard page, filled from bytes (zeros after).
  const std::uint8_t* Place(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* at = memory_ + page_ - kDecodeReadLimit;
    std::memset(at, 0, kDecodeReadLimit);
    std::memcpy(at, bytes.data(), std::min<std::size_t>(bytes.size(), kDecodeReadLimit));
    return at;
  }

 private:
  std::size_t page_ = 0;
  std::uint8_t* memory_ = nullptr;
};

constexpr int kModes[] = {16, 32, 64};
constexpr std::uint32_t kOptionSets[] = {kStartupDecodeOptions, 0xFFFFFFFFu, 0};

void ExpectSaneDecode(const DECODE_DATA& r, int length) {
  ASSERT_GE(length, 1);
  ASSERT_LE(length, kMaxInstructionLength);
  ASSERT_EQ(length, r.length);
  ASSERT_LE(r.modrmPosition, kMaxInstructionLength);
  if (r.error == kDecodeErrorMode) {
    ASSERT_EQ(r.entry, 0u);
  }
  ASSERT_FALSE(EntryIsControl(r.entry));
}

void DecodeEverywhere(GuardedBuffer& buffer, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* at = buffer.Place(bytes);
  for (int mode : kModes) {
    for (std::uint32_t options : kOptionSets) {
      DECODE_DATA r;
      const int length = DecodeIa32(r, mode, 0x1000, at, options);
      ExpectSaneDecode(r, length);
    }
  }
}

TEST(DecodeBounds, LongestShapesStayInsideTwentyFiveBytes) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ok());
  const std::vector<std::string> shapes = {
      Repeat("66", 25),
      Repeat("66", 15) + "9B DB E2",
      Repeat("66", 14) + "9B D9 38",
      Repeat("66", 14) + "48",
      Repeat("66", 13) + "48 69 84 24 00 01 00 00 10 00 00 00",
      Repeat("66", 13) + "69 84 24 00 01 00 00 10 00 00 00",
      Repeat("66", 12) + "69 84 24 00 01 00 00 10 00 00 00",
      Repeat("2E", 12) + "0F 0F 84 24 00 01 00 00 B4",
      Repeat("2E", 13) + "0F 0F 84 24 00 01 00 00 B4",
      Repeat("2E", 13) + "0F BA 84 24 00 01 00 00 05",
      Repeat("2E", 13) + "C7 84 24 00 01 00 00 10 00 00 00",
      Repeat("2E", 13) + "48 B8 11 22 33 44 55 66 77 88",
      Repeat("2E", 12) + "48 B8 11 22 33 44 55 66 77 88",
      Repeat("2E", 14) + "A1 11 22 33 44 55 66 77 88",
      Repeat("2E", 14) + "CD 20 11 22 33 44",
      Repeat("2E", 14) + "9A 11 22 33 44 55 66",
      Repeat("2E", 14) + "C8 11 22 33",
      Repeat("2E", 13) + "0F 38",
      Repeat("90", 25),
      Repeat("CC", 25),
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape);
    DecodeEverywhere(buffer, Hex(shape));
  }
}

TEST(DecodeBounds, EveryOpcodeWithWideModrmForms) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ok());
  // ModRM bytes with SIB and disp32 (84), disp32 only (05/25), register (C0).
  const std::uint8_t modrms[] = {0x84, 0x05, 0x04, 0x44, 0xC0, 0x25, 0xE0, 0x30};
  for (int prefix_count : {0, 9, 12}) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      for (std::uint8_t modrm : modrms) {
        for (int escape = 0; escape < 2; ++escape) {
          std::vector<std::uint8_t> bytes(prefix_count, 0x3E);
          if (escape) bytes.push_back(0x0F);
          bytes.push_back(static_cast<std::uint8_t>(opcode));
          bytes.push_back(modrm);
          bytes.insert(bytes.end(), {0x25, 0x00, 0x01, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40, 0xB4});
          DecodeEverywhere(buffer, bytes);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(DecodeBounds, RandomBytes) {
  GuardedBuffer buffer;
  ASSERT_TRUE(buffer.ok());
  std::mt19937 random(20240601);
  // Bytes drawn mostly from prefixes and escapes, to reach the long shapes.
  const std::uint8_t favoured[] = {0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x2E, 0x0F, 0x48, 0x9B, 0xCC, 0x90};
  std::vector<std::uint8_t> bytes(kDecodeReadLimit);
  for (int round = 0; round < 200000; ++round) {
    for (std::uint8_t& byte : bytes) {
      const unsigned draw = random();
      byte = (draw & 3) == 0 ? favoured[(draw >> 8) % sizeof(favoured)] : static_cast<std::uint8_t>(draw >> 16);
    }
    DecodeEverywhere(buffer, bytes);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kv
