/*
 * Maps a parse record's file flags to the open dialog's control state, applies the code-size radio
 * rules and the base-address text rules to that state, and writes the confirmed state back into
 * the record's flags and code size. ControlsFor starts a dialog, ChooseCodeSize and
 * ParseBaseAddress follow the user's edits, and ApplyControls runs at OK.
 */
#include "session/open_rules.h"

#include "document/parse_record.h"
#include "foundation/number_text.h"
#include "foundation/parse_number.h"

namespace kv {
namespace {

// The bits OK rewrites from the boxes: byte order (13, 14), references (15),
// the string scans (20-22) and bit 23.
constexpr std::uint32_t kBoxBits = 0xE000u | 0xF00000u;

}  // namespace

std::uint16_t RadioCodeSize(std::uint16_t codeSize) {
  // For example, a code size of 8 becomes data (0).
  return codeSize == 16 || codeSize == 32 || codeSize == 64 ? codeSize : kCodeSizeData;
}

OpenControls ControlsFor(const ParseRecord& record) {
  const std::uint32_t flags = record.Flags();
  OpenControls controls;
  controls.baseEditable = (flags & kFileFlagEditBase) != 0;
  char16_t text[kAdaptiveHexUnits];
  // The signed base is shown as its unsigned bits, so a negative base appears as a large
  // hexadecimal number.
  const int length = AdaptiveHex(text, static_cast<std::uint64_t>(record.BaseAddress()));
  controls.baseText = StringW(text, static_cast<std::size_t>(length));
  controls.codeSize = RadioCodeSize(record.CodeSize());
  controls.dataEnabled = (flags & kFileFlagChooseData) != 0;
  controls.bits16Enabled = (flags & kFileFlagChoose16) != 0;
  controls.bits32Enabled = (flags & kFileFlagChoose32) != 0;
  controls.bits64Enabled = (flags & kFileFlagChoose64) != 0;
  // The user may flip the byte order only when both bits are set, and the box then starts
  // unchecked; a big-endian bit alone checks the box and disables it.
  const bool orderChosen = (flags & kFileFlagChooseOrder) != 0 && (flags & kFileFlagBigEndian) != 0;
  controls.bigEndianEnabled = orderChosen;
  controls.bigEndian = !orderChosen && (flags & kFileFlagBigEndian) != 0;
  // The references box needs a code size: under data it is disabled and unchecked whatever bit 15
  // says.
  controls.refersEnabled = controls.codeSize != kCodeSizeData;
  controls.refers = controls.refersEnabled && (flags & kFileFlagRefers) != 0;
  controls.wideOdd = (flags & kFileFlagWideOdd) != 0;
  controls.wideEven = (flags & kFileFlagWideEven) != 0;
  controls.ascii = (flags & kFileFlagAscii) != 0;
  return controls;
}

bool CodeSizeEnabled(const OpenControls& controls, std::uint16_t codeSize) {
  switch (codeSize) {
    case kCodeSizeData: return controls.dataEnabled;
    case 16: return controls.bits16Enabled;
    case 32: return controls.bits32Enabled;
    case 64: return controls.bits64Enabled;
    default: return false;
  }
}

bool CodeSizeAllowed(const OpenControls& controls, std::uint16_t codeSize) {
  return codeSize == controls.codeSize || CodeSizeEnabled(controls, codeSize);
}

void ChooseCodeSize(OpenControls& controls, std::uint16_t codeSize) {
  // A click on the radio that is already checked changes nothing.
  if (!CodeSizeEnabled(controls, codeSize) || codeSize == controls.codeSize) return;
  controls.codeSize = codeSize;
  if (codeSize == kCodeSizeData) controls.refers = false;
  controls.refersEnabled = codeSize != kCodeSizeData;
}

bool IsBaseAddressCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'`' ||
         c == u'\b';
}

std::optional<Address> ParseBaseAddress(std::u16string_view text) {
  // A pasted text may hold what the field would not let the user type.
  for (char16_t c : text) {
    // Backspace is accepted as a key but rejected inside the text itself.
    if (c == u'\b' || !IsBaseAddressCharacter(c)) return std::nullopt;
  }
  std::int64_t value = 0;
  // Negative values are refused, so a base is never below 0.
  if (!ParseNumber(text, 16, value) || value < 0) return std::nullopt;
  return value;
}

void ApplyControls(ParseRecord& record, const OpenControls& controls) {
  // Flags outside kBoxBits are kept as the record had them.
  std::uint32_t flags = record.Flags() & ~kBoxBits;
  if (controls.bigEndian) flags |= kFileFlagBigEndian;
  // References stay off under data even when the box is checked.
  if (controls.refers && controls.codeSize != kCodeSizeData) flags |= kFileFlagRefers;
  if (controls.wideOdd) flags |= kFileFlagWideOdd;
  if (controls.wideEven) flags |= kFileFlagWideEven;
  if (controls.ascii) flags |= kFileFlagAscii;
  record.SetCodeSize(controls.codeSize);
  record.SetFlags(flags);
}

}  // namespace kv
