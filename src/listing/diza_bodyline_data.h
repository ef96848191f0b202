// DizaBodylineData: a line of a data region, elements per line of one size.
//
// The line's form (size, byte order, decimal, signed, bits) comes from its
// attributes and the document's options (show_as_form.h). In the listing the
// text starts with the type prefix ("dd  "); the data display pane clears it
// and asks the line for its rows: the byte order, the four number forms and,
// for a line of one element, the bits. Each row carries the attributes it
// was made with, so the pane applies a row by writing them to the region's
// record. Enter on the byte-order row flips the order in the rows only.
//
// ColorDataText colours a data text: the first word as a mnemonic and each
// element as a number.
#pragma once

#include <string_view>

#include "listing/diza_line.h"
#include "listing/show_as_form.h"

namespace kv {

// Row indexes of the data display pane.
inline constexpr int kShowAsRowOrder = 0;
inline constexpr int kShowAsRowUnsignedHex = 1;
inline constexpr int kShowAsRowSignedHex = 2;
inline constexpr int kShowAsRowUnsignedDecimal = 3;
inline constexpr int kShowAsRowSignedDecimal = 4;
inline constexpr int kShowAsRowBits = 5;

class DizaBodylineData final : public BDizaBodyLine {
 public:
  DizaBodylineData(FileDocument* document, Address regionStart, std::uint32_t attributes, Address regionEnd);

  bool TypePrefix() const { return typePrefix_; }
  void SetTypePrefix(bool on) { typePrefix_ = on; }
  // The form of this line's elements.
  DataLineForm Form() const;

  void MakeText() override;
  Address LineStartOf(Address address) override;
  void TextColors(std::uint8_t* out) const override;
  int ShowAsRows(ShowAsRowList& rows) override;
  bool ShowAsClick(ShowAsRowList& rows, const DIZA_POS& position, int rowIndex, char16_t character) override;

 protected:
  std::int64_t UncutLength() override;

 private:
  bool typePrefix_ = true;
};

// One colour index per unit of text into out (text.size() bytes).
void ColorDataText(std::u16string_view text, std::uint8_t* out);

}  // namespace kv
