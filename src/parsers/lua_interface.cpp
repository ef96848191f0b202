// The interface globals: a table of the interface functions with their
// parameter kinds ('n' integer, 't' text) and a thunk that converts the read
// arguments and calls the exported function; one C closure (upvalue: the row)
// reads the arguments for every row.
#include "parsers/lua_interface.h"

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utf8.h"
#include "kvn_api.h"

namespace kv {

namespace {

constexpr int kMaxParams = 5;

// The arguments as read from the Lua stack; plain data only, since a Lua
// error may abandon the frame that holds them.
struct KvnArgs {
  std::int64_t numbers[kMaxParams];
  const char* texts[kMaxParams];
  std::size_t lengths[kMaxParams];

  std::uint32_t U32(int i) const { return static_cast<std::uint32_t>(numbers[i]); }
  std::int32_t I32(int i) const { return static_cast<std::int32_t>(U32(i)); }
  std::int64_t I64(int i) const { return numbers[i]; }
  std::uint32_t Flag(int i) const { return numbers[i] != 0 ? 1u : 0u; }
  std::u16string Text(int i) const { return Utf8ToUtf16(std::string_view(texts[i], lengths[i])); }
};

struct KvnBinding {
  const char* name;
  const char* params;
  std::uint8_t (*call)(const KvnArgs& a);
};

constexpr std::array<KvnBinding, kInterfaceFunctionCount> kBindings = {{
    {"KvnFileLog", "nt", [](const KvnArgs& a) { return KvnFileLog(a.U32(0), a.Text(1).c_str()); }},
    {"KvnFileAddCodeSegment", "nnnnn",
     [](const KvnArgs& a) { return KvnFileAddCodeSegment(a.U32(0), a.I64(1), a.I64(2), a.I64(3), a.I64(4)); }},
    {"KvnFileAddDataSegment", "nnnnn",
     [](const KvnArgs& a) { return KvnFileAddDataSegment(a.U32(0), a.I64(1), a.I64(2), a.I64(3), a.I64(4)); }},
    {"KvnFileSegmentName", "nnt",
     [](const KvnArgs& a) { return KvnFileSegmentName(a.U32(0), a.I64(1), a.Text(2).c_str()); }},
    {"KvnFileMakeCollapse", "nnnn",
     [](const KvnArgs& a) { return KvnFileMakeCollapse(a.U32(0), a.I64(1), a.U32(2), a.Flag(3)); }},
    {"KvnFileMakeDec", "n", [](const KvnArgs& a) { return KvnFileMakeDec(a.U32(0)); }},
    {"KvnFileMakeHex", "n", [](const KvnArgs& a) { return KvnFileMakeHex(a.U32(0)); }},
    {"KvnFileMakePerline", "nn", [](const KvnArgs& a) { return KvnFileMakePerline(a.U32(0), a.I32(1)); }},
    {"KvnFileSetRunAddress", "nn", [](const KvnArgs& a) { return KvnFileSetRunAddress(a.U32(0), a.I64(1)); }},
    {"KvnFileCommentline", "nnt",
     [](const KvnArgs& a) { return KvnFileCommentline(a.U32(0), a.I64(1), a.Text(2).c_str()); }},
    {"KvnFileRunCommentline", "nt",
     [](const KvnArgs& a) { return KvnFileRunCommentline(a.U32(0), a.Text(1).c_str()); }},
    {"KvnFileRunCommentOnline", "nt",
     [](const KvnArgs& a) { return KvnFileRunCommentOnline(a.U32(0), a.Text(1).c_str()); }},
    {"KvnFileMakeCode", "nn", [](const KvnArgs& a) { return KvnFileMakeCode(a.U32(0), a.I64(1)); }},
    {"KvnFileMakeCodes", "nnn", [](const KvnArgs& a) { return KvnFileMakeCodes(a.U32(0), a.I64(1), a.U32(2)); }},
    {"KvnFileMakeDump", "nnnn",
     [](const KvnArgs& a) { return KvnFileMakeDump(a.U32(0), a.I64(1), a.U32(2), a.Flag(3)); }},
    {"KvnFileRunDump", "nnn", [](const KvnArgs& a) { return KvnFileRunDump(a.U32(0), a.U32(1), a.Flag(2)); }},
    {"KvnFileMakeWords", "nnn", [](const KvnArgs& a) { return KvnFileMakeWords(a.U32(0), a.I64(1), a.I32(2)); }},
    {"KvnFileRunWord", "n", [](const KvnArgs& a) { return KvnFileRunWord(a.U32(0)); }},
    {"KvnFileRunWords", "nn", [](const KvnArgs& a) { return KvnFileRunWords(a.U32(0), a.I32(1)); }},
    {"KvnFileMakeStruct", "nnt",
     [](const KvnArgs& a) { return KvnFileMakeStruct(a.U32(0), a.I64(1), a.Text(2).c_str()); }},
    // The extensions.
    {"KvnFileAddName", "nnt", [](const KvnArgs& a) { return KvnFileAddName(a.U32(0), a.I64(1), a.Text(2).c_str()); }},
    {"KvnFileMakeData", "nnnn",
     [](const KvnArgs& a) { return KvnFileMakeData(a.U32(0), a.I64(1), a.U32(2), a.I32(3)); }},
}};

constexpr bool ParamsFit() {
  for (const KvnBinding& binding : kBindings) {
    if (std::string_view(binding.params).size() > kMaxParams) return false;
  }
  return true;
}
static_assert(ParamsFit(), "an interface function has more parameters than KvnArgs holds");

// The C++ side of a call: conversions may throw (allocation), the exported
// functions do not; nothing escapes into Lua's frames.
int CallBinding(const KvnBinding& binding, const KvnArgs& args) noexcept {
  try {
    return binding.call(args) != 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// Reads and checks the arguments of binding; false when a check fails.
bool ReadArgs(lua_State* state, const KvnBinding& binding, KvnArgs& args) {
  for (int i = 0; binding.params[i] != 0; ++i) {
    const int index = i + 1;
    if (binding.params[i] == 'n') {
      if (!lua_isinteger(state, index)) return false;
      args.numbers[i] = lua_tointeger(state, index);
    } else {
      const int type = lua_type(state, index);
      if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
      // A number is converted to its text in place (may raise a memory error).
      args.texts[i] = lua_tolstring(state, index, &args.lengths[i]);
    }
  }
  return true;
}

int InterfaceDispatch(lua_State* state) {
  const lua_Integer row = lua_tointeger(state, lua_upvalueindex(1));
  if (row < 0 || row >= kInterfaceFunctionCount) return luaL_error(state, "bad interface function");
  const KvnBinding& binding = kBindings[static_cast<std::size_t>(row)];
  KvnArgs args{};
  const int result = ReadArgs(state, binding, args) ? CallBinding(binding, args) : 0;
  lua_pushinteger(state, result);  // [..., result]
  return 1;
}

}  // namespace

const char* InterfaceFunctionName(int i) {
  return i >= 0 && i < kInterfaceFunctionCount ? kBindings[static_cast<std::size_t>(i)].name : "";
}

void DefineInterfaceGlobals(lua_State* state) {
  for (int i = 0; i < kInterfaceFunctionCount; ++i) {
    lua_pushinteger(state, i);                          // [i]
    lua_pushcclosure(state, InterfaceDispatch, 1);      // [closure]
    lua_setglobal(state, kBindings[static_cast<std::size_t>(i)].name);  // []
  }
}

int LuaSilentPrint(lua_State* state) {
  const int count = lua_gettop(state);
  for (int i = 1; i <= count; ++i) {
    luaL_tolstring(state, i, nullptr);  // [..., text]
    lua_pop(state, 1);                  // [...]
  }
  return 0;
}

}  // namespace kv
