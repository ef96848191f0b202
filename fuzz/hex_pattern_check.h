// The checks of the hex pattern compiler and the byte matcher that must hold
// for any input: the body of the hex find's fuzz target, and of the tests
// that keep its seeds passing.
//
// CheckHexPattern reads the input as UTF-16 units (two bytes each, the low
// byte first): the units up to the first zero unit are the pattern text, the
// bytes after it the data to search. It checks what must hold for any input:
// a usable pattern has 1 to 520 bytes with at least one fixed byte, its text
// form compiles back to the same bytes, and every search loop of the byte
// matcher finds, in both directions, exactly the positions that a plain scan
// finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// An empty text when every check holds, else what failed.
std::string CheckHexPattern(const std::uint8_t* data, std::size_t size);

}  // namespace kv
