// The globals that the program defines for a script parser: the silent
// `print` and the functions of the plug-in interface (sdk/kvn_api.h) under
// their own names: the twenty, then the extensions KvnFileAddName and
// KvnFileMakeData.
//
// One rule serves all interface globals. The parameters are checked in
// order: a number parameter (identifier, address, offset, size, count, flag)
// must be a Lua integer - a float, even one with an integral value, fails, so
// does a string; a text parameter must be a string or a number. When a check
// fails the global returns the integer 0 without calling the function and
// without a log line. Otherwise the identifier, sizes and counts take the low
// 32 bits of the integer, addresses, offsets and file/virtual sizes all 64
// bits, a flag is true when the integer is not 0, and texts go from UTF-8 to
// UTF-16; the function's result comes back as the integer 1 or 0 (not a
// boolean: 0 is true in Lua). Each global returns exactly one value; extra
// arguments are ignored.
//
// The functions here raise Lua errors (allocation failures while pushing or
// converting): they run inside the script host's protected calls. They keep
// only plain data in their frames; the C++ part of each call (text
// conversion, the program's function) runs in a frame of its own that catches
// everything.
#pragma once

struct lua_State;

namespace kv {

// The twenty functions and the two extensions.
inline constexpr int kInterfaceFunctionCount = 22;

// The name of interface function i (0 .. kInterfaceFunctionCount - 1).
const char* InterfaceFunctionName(int i);

// Defines the interface globals in state.
void DefineInterfaceGlobals(lua_State* state);

// The script's `print`: converts each argument to text (as the standard
// print does) and discards it; returns nothing.
int LuaSilentPrint(lua_State* state);

}  // namespace kv
