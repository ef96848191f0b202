// UTF-16 names to the UTF-8 of the narrow instruction text.
//
// The narrow instruction text is ASCII except for names of the document,
// which it carries as UTF-8 (taking the low byte of each unit would garble
// every character above 0xFF). The conversion writes into a fixed buffer,
// never allocates and never writes past the capacity it is given.
#pragma once

namespace kv {

// Converts the zero-terminated UTF-16 `name`, at most `maxUnits` code units of
// it (a surrogate pair is never split), to UTF-8 in `out` of `capacity` bytes
// (at least 1), always terminated; a character that does not fit whole is
// left out with everything after it. An unpaired surrogate becomes U+FFFD.
// Returns the byte count written (without the terminator).
int NameToUtf8(const char16_t* name, int maxUnits, char* out, int capacity);

}  // namespace kv
