// LuaScriptHost: the Lua 5.4 state of one script parser, driven through Lua's
// C interface only.
//
// Every step that touches the state runs as a protected call of a C function
// of this file (lua_pcall of a lua_CFunction with a light-userdata context,
// no message handler), so an error raised anywhere on the way - the script's
// own error, a metamethod the script put on the global table, an allocation
// failure inside Lua - comes back as an error value instead of reaching Lua's
// panic handler, which would end the process. Lua raises errors with longjmp:
// the protected C functions keep only plain data in their frames (nothing
// with a destructor), and every C++ step (text conversion, the program's
// functions) happens before or after them.
//
// The protected call itself runs inside the per-thread fault guard. A fault
// inside the state (or inside a program function that a script called)
// abandons the state in the middle of a call: the host marks it lost, never
// touches it again and does not close it; every later call fails.
//
// After every operation the stack is as it was before: results are read and
// removed, an error value is read and popped. ErrorText is the text of the
// last error value taken from Lua (UTF-8 converted losslessly to UTF-16;
// empty when the value had no text form).
//
// A state is not safe for two threads at once; the owner serialises calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/strings.h"
#include "platform/fault_guard.h"

struct lua_State;

namespace kv {

// One argument of a call into the script: an integer or a UTF-8 string.
struct LuaArg {
  static LuaArg Integer(std::int64_t value) { return LuaArg{false, value, {}}; }
  static LuaArg Text(std::string_view text) { return LuaArg{true, 0, text}; }

  bool isText = false;
  std::int64_t integer = 0;
  std::string_view text;
};

class LuaScriptHost {
 public:
  // Creates the state with the auxiliary library's new-state call (default
  // allocator, panic handler and warning function). The global table is
  // empty: no library is open.
  LuaScriptHost();
  ~LuaScriptHost();
  LuaScriptHost(const LuaScriptHost&) = delete;
  LuaScriptHost& operator=(const LuaScriptHost&) = delete;

  // True while there is a usable state (created, and not lost to a fault).
  bool HasState() const { return state_ != nullptr && !lost_; }
  const StringW& ErrorText() const { return errorText_; }
  // The fault that lost the state (meaningful once Lost()).
  bool Lost() const { return lost_; }
  const FaultInfo& Fault() const { return fault_; }

  // Loads the file at path (UTF-8) as a chunk, text or binary, and runs it
  // without arguments, discarding its results.
  bool RunFile(const std::string& path);
  // The index of the first name that is not a global function, -1 when all
  // are; nullopt when the lookup itself failed.
  std::optional<int> FirstMissingFunction(const char* const* names, int count);
  // Opens every standard library, then installs `print` (see lua_interface.h).
  bool OpenLibraries();
  // Defines the twenty interface functions as globals.
  bool DefineInterface();
  // Calls the global function name with args for resultCount results, read
  // as integers into results (a value not convertible to an integer, or a
  // missing result, reads as 0).
  bool CallIntegers(const char* name, const LuaArg* args, int argCount, std::int64_t* results,
                    int resultCount);
  // Calls the global function name without arguments for one result, taken
  // as text into text (empty when the result has no text form).
  bool CallText(const char* name, std::string& text);

 private:
  // Runs body(state, context) as a protected call inside the fault guard;
  // leaves resultCount results on the stack on success. On failure the error
  // text is taken and the stack restored.
  bool Protected(int (*body)(lua_State*), void* context, int resultCount);
  void TakeError();

  lua_State* state_ = nullptr;
  bool ownsState_ = false;
  bool lost_ = false;
  StringW errorText_;
  FaultInfo fault_;
};

}  // namespace kv
