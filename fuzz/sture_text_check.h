// The checks of the structure definitions parser that must hold for any
// input: the body of the definitions' fuzz target, and of the tests that feed
// it random texts.
//
// CheckStureText parses a buffer as the bytes of a definitions file (decoded
// as LoadStructures decodes a file) into a fresh set and checks what must
// hold after any input: one report entry per error plus one "(aborted)"
// entry at most, each caret line under its entry and inside the line's
// extent, no report without errors, every stored structure named, unique, in
// name order and with fields, every field's type, count and names consistent
// (a count source names an earlier numeric field, a structure field names a
// stored or forward-declared structure).
#pragma once

#include <string>
#include <string_view>

namespace kv {

// An empty text when every check holds, else what failed.
std::string CheckStureText(std::string_view bytes);

}  // namespace kv
