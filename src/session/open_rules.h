// The rules of the open-file dialog over one parse record: which controls the
// parser's proposal enables and how they start, how a code-size choice
// changes the references box, which characters the base-address field takes
// and how its text becomes an address, and how the confirmed controls are
// written back into the record.
//
// The record's file flags decide: bit 12 lets the user edit the base, bits
// 8-11 enable the Data, 16, 32 and 64 radios, bits 13 and 14 together leave
// the byte order to the user (else bit 14 fixes it), bit 15 proposes the
// reference scan and bits 20-22 the three string scans. Plain functions over
// values: the Qt dialog and korvane-cli call the same ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class ParseRecord;

// The code sizes of the radios: 0 stands for data.
inline constexpr std::uint16_t kCodeSizeData = 0;

// The state of the dialog's controls for one record.
struct OpenControls {
  bool baseEditable = false;
  StringW baseText;
  std::uint16_t codeSize = kCodeSizeData;  // the checked radio: 0, 16, 32 or 64
  bool dataEnabled = false;
  bool bits16Enabled = false;
  bool bits32Enabled = false;
  bool bits64Enabled = false;
  bool bigEndianEnabled = false;
  bool bigEndian = false;
  bool refersEnabled = false;
  bool refers = false;
  bool wideOdd = false;
  bool wideEven = false;
  bool ascii = false;
};

// The record's code size as a radio: 16, 32 or 64, anything else data.
std::uint16_t RadioCodeSize(std::uint16_t codeSize);

// The controls as the record proposes them.
OpenControls ControlsFor(const ParseRecord& record);

// True when the radio of codeSize is enabled.
bool CodeSizeEnabled(const OpenControls& controls, std::uint16_t codeSize);
// True when the user can end up with codeSize: its radio is enabled or it is
// the one checked already.
bool CodeSizeAllowed(const OpenControls& controls, std::uint16_t codeSize);

// A click on the radio of codeSize (ignored when it is disabled): data
// unchecks and disables the references box, any other size enables it.
void ChooseCodeSize(OpenControls& controls, std::uint16_t codeSize);

// The characters the base-address field accepts while it has the focus:
// hexadecimal digits, the backtick separator and backspace.
bool IsBaseAddressCharacter(char16_t c);
// The base-address text as an address (hexadecimal by default, as
// ParseNumber reads it: an empty text is 0); none when it holds a character
// the field does not take or the number is negative.
std::optional<Address> ParseBaseAddress(std::u16string_view text);

// OK: the code size of the radios and the flags of the boxes into record
// (bits 13-15 and 20-23 cleared, then set from the boxes). The base address
// is written by the field as it changes, not here.
void ApplyControls(ParseRecord& record, const OpenControls& controls);

}  // namespace kv
