// The document as the decoder sees it: bytes by address, segments, names.
//
// A decode engine belongs to one document but knows it only through this
// interface, so the decoder layer does not depend on the document layer and
// tests can hand it a small fake. The document implements it over its file
// access, segments and name store. Every call is made by the thread that
// owns the engine; the document takes its own locks inside ReadBytes, and
// names are copied out under the name store's lock, so no pointer into the
// document's pools escapes. The instruction text's NameLookup builds on these
// primitives (segment check, name, import-slot rule).
#pragma once

#include "foundation/types.h"

namespace kv {

class DecodeHost {
 public:
  virtual ~DecodeHost() = default;

  // Copies up to count bytes starting at address into out and returns how
  // many were copied (a prefix of the range; 0 when address is unreadable).
  virtual int ReadBytes(Address address, void* out, int count) const = 0;

  // True when address lies inside a segment of the document.
  virtual bool IsInSegment(Address address) const = 0;

  // Copies the newest name of address into out (at most capacity - 1 units
  // and a terminating 0; capacity is at least 1) and returns its length in
  // units; 0 when the address has no name.
  virtual int NameAt(Address address, char16_t* out, int capacity) const = 0;

  // False when no address has a name, so that no NameAt can answer: the text
  // of an operand then asks for none (nor reads the bytes of its target to
  // follow an import thunk to its slot). True when unknown.
  virtual bool MayHaveNames() const { return true; }
};

}  // namespace kv
