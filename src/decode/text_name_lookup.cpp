// NameLookup over the document's segments, names and bytes (decode_host.h).
#include "decode/text_name_lookup.h"

#include <cstdint>

#include "decode/text_utf8.h"

namespace kv {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Copies the name of address into buffer, cut to kNameMaxUnits units.
bool CopyName(const DecodeHost* document, Address address, char16_t* buffer) {
  if (document->NameAt(address, buffer, kNameUnitsBuffer) <= 0 || buffer[0] == 0) return false;
  buffer[kNameUnitsBuffer - 1] = 0;
  if (buffer[kNameMaxUnits] != 0) {
    const bool pairAtLimit = IsHighSurrogate(buffer[kNameMaxUnits - 1]) && IsLowSurrogate(buffer[kNameMaxUnits]);
    buffer[pairAtLimit ? kNameMaxUnits - 1 : kNameMaxUnits] = 0;
  }
  return true;
}

// The slot an import thunk (FF 25 followed by a dword) at address jumps
// through, or kNoAddress when the bytes there are not such a jump.
Address ImportSlot(const DecodeHost* document, int modeBytes, Address address) {
  std::uint8_t bytes[6];
  if (document->ReadBytes(address, bytes, 6) != 6 || bytes[0] != 0xFF || bytes[1] != 0x25) {
    return kNoAddress;
  }
  const std::uint32_t dword = static_cast<std::uint32_t>(bytes[2]) | (static_cast<std::uint32_t>(bytes[3]) << 8) |
                              (static_cast<std::uint32_t>(bytes[4]) << 16) |
                              (static_cast<std::uint32_t>(bytes[5]) << 24);
  if (modeBytes == 8) {
    const std::int64_t displacement = static_cast<std::int32_t>(dword);
    return static_cast<Address>(static_cast<std::uint64_t>(address) + 6 +
                                static_cast<std::uint64_t>(displacement));
  }
  return dword;
}

}  // namespace

const char16_t* NameLookupW(const DecodeHost* document, int modeBytes, Address /*instruction*/,
                            Address referred, char16_t* buffer) {
  if (document == nullptr || !document->MayHaveNames() || !document->IsInSegment(referred)) return nullptr;
  if (CopyName(document, referred, buffer)) return buffer;
  const Address slot = ImportSlot(document, modeBytes, referred);
  if (slot != kNoAddress && CopyName(document, slot, buffer)) return buffer;
  return nullptr;
}

const char* NameLookup(const DecodeHost* document, int modeBytes, Address instruction,
                       Address referred, char* buffer) {
  char16_t name[kNameUnitsBuffer];
  if (NameLookupW(document, modeBytes, instruction, referred, name) == nullptr) return nullptr;
  NameToUtf8(name, kNameMaxUnits, buffer, kNameTextBytes);
  return buffer;
}

}  // namespace kv
