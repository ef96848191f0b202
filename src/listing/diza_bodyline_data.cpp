// Data lines, their rows in the data display pane and their colours.
#include "listing/diza_bodyline_data.h"

#include <cstring>

#include "document/diza_pos.h"
#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/show_as_rows.h"

namespace kv {

// No overview: the first line of this file has no number. Both the constructor and the base class
// keep the region's bounds, so a data line is cut at the region's end as well as the segment's.
DizaBodylineData::DizaBodylineData(FileDocument* document, Address regionStart, std::uint32_t attributes,
                                   Address regionEnd)
    : BDizaBodyLine(document, regionStart, attributes, regionEnd) {}

DataLineForm DizaBodylineData::Form() const {
  return DataLineForm::Of(attributes_, document_ != nullptr ? &document_->GetOptions() : nullptr);
}

// A full line holds the form's LineBytes. LineLength then cuts it where the segment or the region
// ends first, so the last line of a region can hold fewer bytes.
std::int64_t DizaBodylineData::UncutLength() { return Form().LineBytes(); }

// Lines are equal steps of LineBytes from the region start, so any address maps back to its line's
// first byte without a walk.
Address DizaBodylineData::LineStartOf(Address address) { return FixedLineStartOf(address, Form().LineBytes()); }

void DizaBodylineData::MakeText() {
  const std::int32_t length = LineLength();
  FormatDataLine(Form(), Bytes(), length, typePrefix_, text_);
}

void DizaBodylineData::TextColors(std::uint8_t* out) const {
  if (out != nullptr) ColorDataText(text_, out);
}

// Builds the order row, then four number rows, then the bits row only for a single element. It
// returns the index of the row that matches the line's current form, so the pane can mark it.
int DizaBodylineData::ShowAsRows(ShowAsRowList& rows) {
  const Options* options = document_ != nullptr ? &document_->GetOptions() : nullptr;
  const std::uint32_t word = attributes_;
  const std::int32_t length = LineLength();
  const std::uint8_t* bytes = Bytes();
  const DataLineForm current = DataLineForm::Of(word, options);
  // A cut line counts too: 6 bytes of 4-byte elements gives 6 / 4 = 1, so it gets a bits row.
  const bool oneElement = length / current.ElementSize() == 1;

  rows.Add(u"Data order", (word & kDizaBigEndian) != 0 ? u"Big-endian" : u"Little-endian",
           DIZA_POS{address_, word});
  StringW value;
  const auto add = [&](std::u16string_view label, std::uint32_t rowWord) {
    FormatDataLine(DataLineForm::Of(rowWord, options), bytes, length, false, value);
    rows.Add(label, value, DIZA_POS{address_, rowWord});
  };
  // Each number row starts from the line's word with decimal, signed and bits cleared and its
  // own-format flag set. The rows differ only in the flags added below.
  const std::uint32_t own = (word & ~(kDizaDecimal | kDizaSigned | kDizaBitsForm)) | kDizaOwnFormat;
  add(u"Uns Hex", own);
  add(u"Sign Hex", own | kDizaSigned);
  add(u"Uns Dec", own | kDizaDecimal);
  add(u"Sign Dec", own | kDizaDecimal | kDizaSigned);
  if (oneElement) add(u"Bits", (word & ~(kDizaDecimal | kDizaSigned | kDizaOwnFormat)) | kDizaBitsForm);

  // With four number rows after the order row, signed decimal gives 1 + 2 + 1 = 4, which is
  // kShowAsRowSignedDecimal.
  if (current.bits && oneElement) return kShowAsRowBits;
  // The number rows follow the byte-order row, hence the 1.
  return kShowAsRowUnsignedHex + 2 * (current.decimal ? 1 : 0) + (current.isSigned ? 1 : 0);
}

// Enter on a number or bits row returns true and changes nothing here. Enter on the order row
// flips the big-endian flag of the word that row was made with, then rebuilds every row in the new
// order. Because the order row was made with the line's own word, this flips the line's order.
bool DizaBodylineData::ShowAsClick(ShowAsRowList& rows, const DIZA_POS&, int rowIndex, char16_t character) {
  if (character != kShowAsEnter || rowIndex < 0 || rowIndex >= rows.Count()) return false;
  if (rowIndex != kShowAsRowOrder) return true;
  attributes_ = rows.At(kShowAsRowOrder)->position.line ^ kDizaBigEndian;
  rows.Clear();
  ShowAsRows(rows);
  return false;
}

// For "dd  1,2", "dd" takes the mnemonic colour, the spaces and commas keep the text colour, and 1
// and 2 take the number colour.
void ColorDataText(std::u16string_view text, std::uint8_t* out) {
  const std::size_t n = text.size();
  std::memset(out, kBodyColorText, n);
  std::size_t i = 0;
  for (; i < n && text[i] != u' '; ++i) out[i] = kBodyColorMnemonic;
  while (i < n && text[i] == u' ') ++i;
  for (; i < n; ++i) {
    if (text[i] != u',') out[i] = kBodyColorNumber;
  }
}

}  // namespace kv
