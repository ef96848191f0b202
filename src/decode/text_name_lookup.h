// NameLookup: the name that instruction text puts in place of an address.
//
// 1. An address outside every segment has no name.
// 2. Otherwise the document's name of the address (the newest one).
// 3. Without one, when the address holds an indirect jump through an import
//    slot (the bytes FF 25), the name of the slot that jump reads.
// 4. The name is cut to 254 UTF-16 units (a surrogate pair is never split)
//    and copied into the caller's buffer, which holds it until the next
//    lookup into the same buffer: as UTF-16 for the wide text, as UTF-8 for
//    the narrow text, so that any name arrives unchanged.
// The jump's slot is the absolute 32-bit address after FF 25 in 16- and 32-bit
// code; in 64-bit code that dword is a displacement from the end of the 6-byte
// jump, so the slot is the jump's address + 6 + the displacement.
#pragma once

#include "decode/decode_host.h"
#include "foundation/types.h"

namespace kv {

// At most this many UTF-16 units of a name are shown.
inline constexpr int kNameMaxUnits = 254;
// The wide buffer of a lookup, in units (one more than shown and the
// terminator, so that a pair straddling the limit can be seen).
inline constexpr int kNameUnitsBuffer = kNameMaxUnits + 2;
// The narrow buffer of a lookup: 254 units take at most 3 UTF-8 bytes each.
inline constexpr int kNameTextBytes = kNameMaxUnits * 3 + 1;

// The name for `referred` as seen from the instruction at `instruction` in
// code of `modeBytes` (2, 4 or 8), written into buffer, or null. A null
// document has no names.
const char16_t* NameLookupW(const DecodeHost* document, int modeBytes, Address instruction,
                            Address referred, char16_t* buffer /* kNameUnitsBuffer units */);
const char* NameLookup(const DecodeHost* document, int modeBytes, Address instruction,
                       Address referred, char* buffer /* kNameTextBytes bytes */);

}  // namespace kv
