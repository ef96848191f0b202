// The checks of the line find's pattern compiler and matcher that must hold
// for any input: the body of the line find's fuzz target, and of the tests
// that keep its seeds passing.
//
// CheckLinePattern reads the input as UTF-16 units (two bytes each, the low
// byte first); the first unit's lowest bit chooses match case, the units up
// to the next zero unit are the pattern, the rest the text. It checks what
// must hold for any input: a refused pattern never matches; a match lies in
// the text; matching twice gives the same answer; a pattern and the same
// pattern with "!" in front answer oppositely; and the matched part of the
// text, on its own, matches the pattern anchored at both ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// An empty text when every check holds, else what failed.
std::string CheckLinePattern(const std::uint8_t* data, std::size_t size);

}  // namespace kv
