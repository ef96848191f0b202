// The case maps of the finds: 65536-entry tables of UTF-16 units.
//
// UpperCaseMap()[u] is the simple upper-case mapping of the unit u as the
// system's Unicode tables give it (the C.UTF-8 locale, independent of the
// user's locale); LowerCaseMap() the lower-case one. A unit whose mapping
// lies outside the basic plane, and every surrogate, maps to itself. Without
// the C.UTF-8 locale only ASCII letters are mapped. The tables are built
// once, on first use, and are read-only afterwards (safe from any thread).
#pragma once

namespace kv {

const char16_t* UpperCaseMap();
const char16_t* LowerCaseMap();

}  // namespace kv
