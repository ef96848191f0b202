// The two conversions between the instruction text's narrow buffer and the
// program's UTF-16 text.
//
// Instruction text is made as narrow text and then widened into the engine's
// UTF-16 buffer. Everything the formatter writes itself is ASCII; only names
// of the document can hold other characters. Names therefore enter the narrow
// text as UTF-8 and the widening decodes UTF-8, so a name comes back exactly
// as stored (taking the low byte of each unit, then widening byte by byte,
// would garble every character above 0xFF). ASCII text is unchanged both
// ways. Both functions write into fixed buffers, never allocate and never
// write past the capacity they are given.
#pragma once

namespace kv {

// Converts the zero-terminated UTF-16 `name`, at most `maxUnits` code units of
// it (a surrogate pair is never split), to UTF-8 in `out` of `capacity` bytes
// (at least 1), always terminated. An unpaired surrogate becomes U+FFFD.
// Returns the byte count written (without the terminator).
int NameToUtf8(const char16_t* name, int maxUnits, char* out, int capacity);

// Decodes the zero-terminated narrow `text` as UTF-8 into `out` of `capacity`
// units (at least 1), always terminated. A byte that does not start a valid
// sequence stands for itself (the byte widened to one unit), so text that is
// not UTF-8 keeps the byte-for-byte widening. Returns the unit count written.
// A narrow text of n bytes never needs more than n units.
int WidenUtf8(const char* text, char16_t* out, int capacity);

}  // namespace kv
