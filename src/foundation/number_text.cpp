// The element formatter and adaptive hexadecimal. Digits are written by hand
// (digits.h): these texts are made for every element of every visible data
// line on each repaint.
#include "foundation/number_text.h"

#include <cstring>

#include "foundation/digits.h"

namespace kv {
namespace {

bool ValidSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// A shift by 64 bits is undefined, so size 8 returns the full mask directly; size 2 gives 0xFFFF.
std::uint64_t Mask(int size) { return size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1; }

// Hexadecimal digits of an element: 2, 4, 8, or 8`8 for a qword.
int HexElement(char16_t* out, std::uint64_t value, int size) {
  // Below a qword the width is fixed at two digits per byte, so a word 0x1F prints as "001F".
  if (size < 8) return digits::Hex(out, value, 2 * size);
  // A qword is written as two 8-digit halves split by a backtick: 0x12345678ABCDEF00 gives
  // "12345678`ABCDEF00", 17 units.
  int n = digits::Hex(out, value >> 32, 8);
  out[n++] = u'`';
  return n + digits::Hex(out + n, value & 0xFFFFFFFFu, 8);
}

// Field widths of padded decimals, indexed by log2(size): unsigned, signed.
constexpr int kUnsignedWidth[] = {3, 5, 10, 20};
// The signed qword width matches the unsigned one: the lowest 64-bit value has 19 digits plus its
// sign.
constexpr int kSignedWidth[] = {4, 6, 11, 20};

int SizeIndex(int size) { return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3; }

}  // namespace

std::uint64_t NumberText::LoadElement(const void* bytes, int size, bool bigEndian) {
  if (bytes == nullptr || !ValidSize(size)) return 0;
  const auto* b = static_cast<const unsigned char*>(bytes);
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    // Big-endian makes the first byte the most significant: bytes 12 34 give 0x1234, or 0x3412
    // little-endian.
    const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
    value |= std::uint64_t{b[i]} << shift;
  }
  return value;
}

const char16_t* NumberText::Finish(int length) {
  length_ = length;
  text_[length] = 0;
  return text_;
}

const char16_t* NumberText::Format(std::uint64_t value, int size) {
  if (!ValidSize(size)) return Finish(0);
  value &= Mask(size);
  const int bits = 8 * size;
  // The sign is the element's top bit, not bit 63: byte 0xFF is negative, its magnitude 1, printed
  // "-01" or "-1".
  const bool negative = signed_ && ((value >> (bits - 1)) & 1) != 0;
  // Two's complement magnitude within the element's width.
  const std::uint64_t magnitude = negative ? (0 - value) & Mask(size) : value;
  char16_t* out = text_;
  int n = 0;
  if (!decimal_) {
    if (signed_) out[n++] = negative ? u'-' : u' ';
    n += HexElement(out + n, signed_ ? magnitude : value, size);
    return Finish(n);
  }
  // Room for a minus sign and the 20 digits of the largest 64-bit value.
  char16_t number[21];
  int digits = 0;
  if (negative) number[digits++] = u'-';
  digits += digits::Decimal(number + digits, magnitude);
  // Padding goes before the sign: a padded signed byte -5 has 2 units against width 4, giving "
  // -5".
  const int width = padded_ ? (signed_ ? kSignedWidth : kUnsignedWidth)[SizeIndex(size)] : 0;
  for (int pad = width - digits; pad > 0; --pad) out[n++] = u' ';
  std::memcpy(out + n, number, sizeof(char16_t) * static_cast<std::size_t>(digits));
  return Finish(n + digits);
}

const char16_t* NumberText::FormatBytes(const void* bytes, int size, bool bigEndian) {
  if (bytes == nullptr || !ValidSize(size)) return Finish(0);
  return Format(LoadElement(bytes, size, bigEndian), size);
}

const char16_t* NumberText::Bits(std::uint64_t value, int size) {
  if (!ValidSize(size)) return Finish(0);
  int n = 0;
  for (int bit = 8 * size - 1; bit >= 0; --bit) {
    text_[n++] = ((value >> bit) & 1) != 0 ? u'1' : u'0';
    // A dash follows every byte except the last: word 0x0103 gives "00000001-00000011".
    if (bit % 8 == 0 && bit != 0) text_[n++] = u'-';
  }
  return Finish(n);
}

const char16_t* NumberText::BitsBytes(const void* bytes, int size, bool bigEndian) {
  if (bytes == nullptr || !ValidSize(size)) return Finish(0);
  return Bits(LoadElement(bytes, size, bigEndian), size);
}

int AdaptiveHex(char16_t* out, std::uint64_t value, int size) {
  if (!ValidSize(size)) size = 0;
  if (size != 0) value &= Mask(size);
  int n;
  if (value == 0) {
    out[0] = u'0';
    n = 1;
  } else {
    // Automatic size comes from the value: 0x1234 gives size 2 and "1234"; 0x10000 gives size 4
    // and "00010000".
    if (size == 0) size = value < 0x100 ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFFu ? 4 : 8;
    n = HexElement(out, value, size);
  }
  // At most 17 units plus this terminator, which fits kAdaptiveHexUnits.
  out[n] = 0;
  return n;
}

}  // namespace kv
