// Address text: the one text form of an address in the whole program.
//
// Upper-case hexadecimal whose width (in characters) follows the document's
// highest segment end E (AddressWidth):
//   high 32 bits of E zero: 4 when E <= 0xFFFF, else 8;
//   otherwise 11, 13, 15 or 17 for a high part below 0x100, up to 0xFFFF,
//   up to 0xFFFFFF, and above. A document without segments has width 0.
// Width w <= 8 prints the low 32 bits with at least w digits ("%*.*X"), so at
// width 0 an address takes the digits it needs and 0 prints as empty text.
// Width w > 8 prints the high 32 bits with at least w - 9 digits, a backtick
// and the low 32 bits with 8 digits ("%*.*X`%08X").
// An address whose high half is not zero always prints both halves, also at a
// width of 8 or less (its high half with the digits it needs), so an address
// outside the document never shows as a different one.
// kNoAddress (-1) prints as empty text.
//
// The text is made into a fixed buffer of kAddressTextUnits units; nothing
// allocates.
#pragma once

#include <string_view>

#include "foundation/types.h"

namespace kv {

inline constexpr int kMaxAddressWidth = 17;
inline constexpr int kAddressTextUnits = kMaxAddressWidth + 1;

// The width for a highest segment end; kNoAddress (no segment) gives 0.
int AddressWidth(Address highestEnd);

// Writes the text and a terminator into out (kAddressTextUnits units) and
// returns its length. Widths outside 0..17 are taken as the nearest of them.
int FormatAddress(char16_t* out, Address address, int width);

// Appends the address text's digits to a name being made: names may not hold
// the backtick of a wide address, so it is left out ("fn_0140001000").
template <typename Text>
void AppendAddressDigits(Text& out, std::u16string_view addressText) {
  for (const char16_t c : addressText) {
    if (c != u'`') out.push_back(c);
  }
}

// A formatter that keeps its width and its last text.
class AddressText {
 public:
  explicit AddressText(int width = 0) : width_(width) {}
  AddressText(Address address, int width) : width_(width) { Format(address); }

  void SetWidth(int width) { width_ = width; }
  int Width() const { return width_; }

  const char16_t* Format(Address address) {
    length_ = FormatAddress(text_, address, width_);
    return text_;
  }
  const char16_t* Text() const { return text_; }
  int Length() const { return length_; }
  std::u16string_view View() const { return {text_, static_cast<std::size_t>(length_)}; }

 private:
  int width_;
  int length_ = 0;
  char16_t text_[kAddressTextUnits] = {};
};

}  // namespace kv
