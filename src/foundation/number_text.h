// Number text: the element formatter of data lines, data display forms and
// the details pane, and the adaptive hexadecimal of the list panes.
//
// A NumberText holds a fixed buffer of 256 units and three switches: decimal
// (else hexadecimal), signed (else unsigned) and padded (fixed width for
// decimal). By element size:
//
//   size   hex unsigned   hex signed              decimal u (plain/padded)   decimal s
//   byte   %02X           " %02X" / "-%02X"       %u / %3u                   %d / %4d
//   word   %04X           " %04X" / "-%04X"       %u / %5u                   %d / %6d
//   dword  %08X           " %08X" / "-%08X"       %u / %10u                  %d / %11d
//   qword  %08X`%08X      " %08X`%08X" / "-..."   %I64u / %20I64u            %I64d / %20I64d
//
// Signed hexadecimal prints a blank before a non-negative value and a minus
// sign before the magnitude of a negative one, so columns stay aligned. The
// bits form prints the element's bits from the most significant as 1 and 0,
// with '-' between bytes. An element read from memory may be big-endian: its
// bytes are swapped before formatting. A size other than 1, 2, 4 or 8 gives
// empty text. Nothing allocates.
//
// Adaptive hexadecimal (AdaptiveHex): 0 prints as "0"; with size 0 (automatic)
// a value below 0x100 prints as %02X, up to 0xFFFF as %04X, below 2^32 as
// %08X and above as %08X`%08X; a size of 1, 2, 4 or 8 forces the matching
// format for the value's low bytes of that size.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

class NumberText {
 public:
  static constexpr int kUnits = 256;

  NumberText() = default;
  NumberText(bool decimal, bool isSigned, bool padded) : decimal_(decimal), signed_(isSigned), padded_(padded) {}

  void SetDecimal(bool on) { decimal_ = on; }
  void SetSigned(bool on) { signed_ = on; }
  void SetPadded(bool on) { padded_ = on; }
  bool Decimal() const { return decimal_; }
  bool Signed() const { return signed_; }
  bool Padded() const { return padded_; }

  // The element in the low `size` bytes of value.
  const char16_t* Format(std::uint64_t value, int size);
  // The element stored at bytes in the given byte order.
  const char16_t* FormatBytes(const void* bytes, int size, bool bigEndian);
  // The bits form of the element.
  const char16_t* Bits(std::uint64_t value, int size);
  const char16_t* BitsBytes(const void* bytes, int size, bool bigEndian);

  const char16_t* Text() const { return text_; }
  int Length() const { return length_; }
  std::u16string_view View() const { return {text_, static_cast<std::size_t>(length_)}; }

  // Reads an element of size 1, 2, 4 or 8 bytes in the given byte order
  // (0 for any other size).
  static std::uint64_t LoadElement(const void* bytes, int size, bool bigEndian);

 private:
  const char16_t* Finish(int length);

  bool decimal_ = false;
  bool signed_ = false;
  bool padded_ = false;
  int length_ = 0;
  char16_t text_[kUnits] = {};
};

inline constexpr int kAdaptiveHexUnits = 18;

// Writes the adaptive hexadecimal text and a terminator into out
// (kAdaptiveHexUnits units); returns its length. Sizes other than 0, 1, 2, 4
// and 8 count as 0.
int AdaptiveHex(char16_t* out, std::uint64_t value, int size = 0);

}  // namespace kv
