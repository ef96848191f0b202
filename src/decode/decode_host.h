// The document as the decoder sees it: bytes by address, segments, names.
//
// A decode engine belongs to one document but knows it only through this
// interface, so the decoder layer does not depend on the document layer and
// tests can hand it a small fake. The document implements it over its file
// access, segments and name store. Every call is made by the thread that
// owns the engine; the document takes its own locks inside ReadBytes, and
// the caller of an engine's text holds the markup lock as for any name read.
#pragma once

#include <cstdint>

#include "foundation/types.h"

namespace kv {

class DecodeHost {
 public:
  virtual ~DecodeHost() = default;

  // Copies up to count bytes starting at address into out and returns how
  // many were copied (a prefix of the range; 0 when address is unreadable).
  virtual int ReadBytes(Address address, std::uint8_t* out, int count) = 0;

  // True when address lies inside a segment of the document.
  virtual bool IsInSegment(Address address) = 0;

  // Copies the name of address into out (at most capacity - 1 units and a
  // terminating 0) and returns the name's full length; -1 when the address
  // has no name. capacity is at least 1.
  virtual int GetName(Address address, char16_t* out, int capacity) = 0;
};

// The narrow name buffer a NameLookup writes into: names up to 254 units.
inline constexpr int kNameBufferSize = 256;

// The name callback of instruction text: the name of the referred address as
// seen from the instruction at instruction, written into name_buffer (at
// least kNameBufferSize bytes), or null when there is none.
using NameLookupFunction = const char* (*)(DecodeHost* document, Address instruction,
                                           Address referred, char* name_buffer);

}  // namespace kv
