// NameLookup: the name that instruction text puts in place of an address.
//
// 1. An address outside every segment has no name.
// 2. Otherwise the document's name of the address (the newest one).
// 3. Without one, when the address holds an indirect jump through an import
//    slot (the bytes FF 25), the name of the slot that jump reads.
// 4. The name is copied into the caller's buffer as UTF-8, at most 254 UTF-16
//    units of it (a surrogate pair is never split), so that the narrow line
//    text carries any name unchanged; the text stays valid until the next
//    lookup into the same buffer.
// The jump's slot is the absolute 32-bit address after FF 25 in 16- and 32-bit
// code; in 64-bit code that dword is a displacement from the end of the 6-byte
// jump, so the slot is the jump's address + 6 + the displacement.
#pragma once

#include "decode/decode_host.h"
#include "foundation/types.h"

namespace kv {

// At most this many UTF-16 units of a name are shown.
inline constexpr int kNameMaxUnits = 254;
// The narrow buffer of a lookup: 254 units take at most 3 UTF-8 bytes each.
inline constexpr int kNameTextBytes = kNameMaxUnits * 3 + 1;

// The name for `referred` as seen from the instruction at `instruction` in
// code of `modeBytes` (2, 4 or 8), written into buffer (kNameTextBytes bytes),
// or null. A null document has no names.
const char* NameLookup(const DecodeHost* document, int modeBytes, Address instruction, Address referred,
                       char* buffer);

}  // namespace kv
