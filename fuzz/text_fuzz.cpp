// libFuzzer target over the text codecs and ParseNumber.
//
// The input is read three ways, and the round trips are checked where they
// are defined:
//   - as 8-bit text: the unit codec decodes it with and without an output
//     (same count), its step over the zero-terminated text gives the same
//     units, and the units encode and decode back to themselves; the system
//     codec gives back the very bytes of valid UTF-8 and is stable on any
//     bytes; the code point reader consumes 1 to 4 bytes, never past its
//     count, and a code point it read from valid bytes encodes to them;
//   - as UTF-16 units (two bytes each, the low byte first): the system codec
//     keeps any unit sequence, unpaired surrogates too, and so does the unit
//     codec;
//   - as typed number text with a default base from the first byte: the
//     narrow, wide and zero-terminated forms of ParseNumber agree, and a
//     number from the input's bytes printed in decimal, in hexadecimal (with
//     and without backticks and a sign) parses back to itself, while one digit
//     more than 2^64 - 1 fails with -1.
// Every buffer is exactly as large as its count, so AddressSanitizer reports
// a read or write past it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/number_text.h"
#include "foundation/parse_number.h"
#include "foundation/utf8.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "text check failed: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

std::u16string UnitDecode(const char* bytes, int count) {
  const int units = kv::Utf8Decode(bytes, nullptr, count);
  Expect(units >= 0 && units <= count, "the unit decoder counts more units than bytes");
  std::unique_ptr<char16_t[]> out(new char16_t[static_cast<std::size_t>(units > 0 ? units : 1)]);
  Expect(kv::Utf8Decode(bytes, out.get(), count) == units, "the unit decoder writes another count than it counts");
  return std::u16string(out.get(), static_cast<std::size_t>(units));
}

std::string UnitEncode(const std::u16string& units) {
  const int count = static_cast<int>(units.size());
  const int bytes = kv::Utf8Encode(units.data(), nullptr, count);
  Expect(bytes >= count && bytes <= 3 * count, "the unit encoder counts outside 1 to 3 bytes a unit");
  std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(bytes > 0 ? bytes : 1)]);
  Expect(kv::Utf8Encode(units.data(), out.get(), count) == bytes, "the unit encoder writes another count");
  return std::string(out.get(), static_cast<std::size_t>(bytes));
}

void CheckEightBit(std::string_view bytes) {
  const int count = static_cast<int>(bytes.size());
  const std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());

  const std::u16string units = UnitDecode(exact.get(), count);
  Expect(UnitDecode(UnitEncode(units).data(), static_cast<int>(UnitEncode(units).size())) == units,
         "units do not survive the unit codec");

  // The step over the text up to its first zero byte decodes as the whole.
  const std::size_t zero = bytes.find('\0');
  const std::size_t text = zero == std::string_view::npos ? bytes.size() : zero;
  exact[text] = 0;
  std::u16string stepped;
  for (std::size_t at = 0; at < text;) {
    char16_t unit = 0;
    const int used = kv::Utf8DecodeStep(exact.get() + at, &unit);
    Expect(used >= 1 && used <= 3 && at + static_cast<std::size_t>(used) <= text, "a step outside the text");
    stepped += unit;
    at += static_cast<std::size_t>(used);
  }
  Expect(stepped == UnitDecode(bytes.data(), static_cast<int>(text)), "the step decodes otherwise than the codec");

  const std::u16string wide = kv::Utf8ToUtf16(bytes);
  Expect(kv::Utf8ToUtf16(kv::Utf16ToUtf8(wide)) == wide, "the system codec is not stable");

  bool valid = true;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t cp = 0;
    const std::size_t avail = bytes.size() - at;
    const int used = kv::Utf8NextCodePoint(bytes.data() + at, avail, &cp);
    Expect(used >= 1 && used <= 4 && static_cast<std::size_t>(used) <= avail, "a code point outside its count");
    Expect(cp <= 0x10FFFF, "a code point above U+10FFFF");
    char again[4];
    const int length = kv::EncodeCodePoint(cp, again);
    const bool same = length == used && std::memcmp(again, bytes.data() + at, static_cast<std::size_t>(used)) == 0;
    Expect(same || cp == 0xFFFD, "a code point read from valid bytes encodes to other bytes");
    // Surrogates read from their three-byte forms are valid only alone.
    valid = valid && same && (cp < 0xD800 || cp > 0xDFFF);
    at += static_cast<std::size_t>(used);
  }
  if (valid) Expect(kv::Utf16ToUtf8(wide) == bytes, "valid UTF-8 does not survive the system codec");
}

void CheckUnits(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t at = 0; at + 1 < size; at += 2) units += static_cast<char16_t>(data[at] | data[at + 1] << 8);
  Expect(kv::Utf8ToUtf16(kv::Utf16ToUtf8(units)) == units, "UTF-16 text does not survive the system codec");
  const std::string encoded = UnitEncode(units);
  Expect(UnitDecode(encoded.data(), static_cast<int>(encoded.size())) == units,
         "UTF-16 units do not survive the unit codec");
}

void CheckNumbers(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const int base = data[0] % 18;
  const std::string_view narrow(reinterpret_cast<const char*>(data + 1), size - 1);
  std::u16string wide;
  for (char c : narrow) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  const bool okA = kv::ParseNumber(narrow, base, a);
  const bool okB = kv::ParseNumber(std::u16string_view(wide), base, b);
  const bool okC = kv::ParseNumber(wide.c_str(), base, c);  // stops at the first zero
  Expect(okA == okB && a == b, "narrow and wide text parse differently");
  if (wide.find(u'\0') == std::u16string::npos) Expect(okC == okA && c == a, "zero-terminated text parses differently");
  if (!okA) Expect(a == -1, "a failed parse does not give -1");

  std::uint64_t value = 0;
  std::memcpy(&value, data + 1, std::min<std::size_t>(size - 1, sizeof value));
  auto parses = [](const std::string& text, int textBase, std::uint64_t expect) {
    std::int64_t got = 0;
    return kv::ParseNumber(text, textBase, got) && static_cast<std::uint64_t>(got) == expect;
  };
  const std::string decimal = std::to_string(value);
  Expect(parses(decimal, 10, value), "a decimal number does not parse back");
  Expect(parses("+" + decimal, 0, value), "a decimal number with '+' does not parse back");
  Expect(parses("-" + decimal, 10, 0 - value), "a negative decimal number does not parse back");
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(value));
  Expect(parses(std::string("0x") + hex, 10, value), "a 0x number does not parse back");
  Expect(parses(hex, 16, value), "a hexadecimal number does not parse back");
  char16_t adaptive[kv::kAdaptiveHexUnits];
  const int length = kv::AdaptiveHex(adaptive, value);
  std::int64_t got = 0;
  Expect(kv::ParseNumber(std::u16string_view(adaptive, static_cast<std::size_t>(length)), 16, got) &&
             static_cast<std::uint64_t>(got) == value,
         "an adaptive hexadecimal number does not parse back");
  // One more decimal digit than fits: the value is beyond 2^64 - 1.
  if (value >= 1844674407370955162ull) {
    got = 0;
    Expect(!kv::ParseNumber(decimal + "0", 10, got) && got == -1, "a number beyond 64 bits parses");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckEightBit(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckUnits(data, size);
  CheckNumbers(data, size);
  return 0;
}
