// LuaScriptHost: each operation is a protected C function (a body) with a
// plain context record; Protected pushes the body and the context and calls
// it with lua_pcall inside the fault guard.
#include "parsers/lua_script_host.h"

#include <lua.hpp>

#include "foundation/utf8.h"
#include "parsers/lua_interface.h"

namespace kv {

namespace {

// Stack slots a body needs beyond its arguments and results.
constexpr int kSpareSlots = 4;

template <typename Context>
Context* ContextOf(lua_State* state) {
  return static_cast<Context*>(lua_touserdata(state, 1));
}

int RunFileBody(lua_State* state) {
  const char* path = ContextOf<const char>(state);
  if (luaL_loadfilex(state, path, nullptr) != LUA_OK) return lua_error(state);  // [ctx, error]
  lua_call(state, 0, 0);                                                        // [ctx]
  return 0;
}

struct MissingContext {
  const char* const* names;
  int count;
  int missing;
};

int FirstMissingBody(lua_State* state) {
  auto* context = ContextOf<MissingContext>(state);
  context->missing = -1;
  for (int i = 0; i < context->count; ++i) {
    const int type = lua_getglobal(state, context->names[i]);  // [ctx, value]
    lua_pop(state, 1);                                         // [ctx]
    if (type != LUA_TFUNCTION) {
      context->missing = i;
      break;
    }
  }
  return 0;
}

int OpenLibrariesBody(lua_State* state) {
  luaL_openlibs(state);
  lua_pushcfunction(state, LuaSilentPrint);  // [ctx, print]
  lua_setglobal(state, "print");             // [ctx]
  return 0;
}

int DefineInterfaceBody(lua_State* state) {
  DefineInterfaceGlobals(state);
  return 0;
}

struct CallContext {
  const char* name;
  const LuaArg* args;
  int argCount;
  bool text;               // one result, taken as text
  std::int64_t* integers;  // resultCount entries (integer results)
  int resultCount;
};

int CallBody(lua_State* state) {
  auto* context = ContextOf<CallContext>(state);
  const int results = context->text ? 1 : context->resultCount;
  if (!lua_checkstack(state, context->argCount + results + kSpareSlots)) {
    return luaL_error(state, "stack overflow");
  }
  lua_getglobal(state, context->name);  // [ctx, f]
  for (int i = 0; i < context->argCount; ++i) {
    const LuaArg& arg = context->args[i];
    if (arg.isText) {
      lua_pushlstring(state, arg.text.data(), arg.text.size());
    } else {
      lua_pushinteger(state, arg.integer);
    }
  }                                                   // [ctx, f, args...]
  lua_call(state, context->argCount, results);        // [ctx, r1 .. rn]
  if (context->text) {
    if (lua_tolstring(state, 2, nullptr) == nullptr) {  // no text form
      lua_pop(state, 1);
      lua_pushliteral(state, "");
    }
    return 1;  // the text
  }
  for (int i = 0; i < results; ++i) context->integers[i] = lua_tointegerx(state, 2 + i, nullptr);
  return 0;
}

// Converts the value at index 1 to its text in place and returns it.
int ToTextBody(lua_State* state) {
  lua_tolstring(state, 1, nullptr);
  return 1;
}

}  // namespace

LuaScriptHost::LuaScriptHost() {
  state_ = luaL_newstate();
  ownsState_ = state_ != nullptr;
}

LuaScriptHost::~LuaScriptHost() {
  // A state lost to a fault is left alone: its call frames were abandoned,
  // and closing it would run the script's finalizers over them.
  if (ownsState_ && !lost_) lua_close(state_);
}

bool LuaScriptHost::Protected(int (*body)(lua_State*), void* context, int resultCount) {
  if (!HasState()) {
    if (lost_) errorText_ = StringW::Printf(u"Script state lost after exception code %.8lX", fault_.code);
    return false;
  }
  lua_State* state = state_;
  const int top = lua_gettop(state);
  int status = LUA_OK;
  auto call = [state, body, context, resultCount, &status] {
    lua_pushcfunction(state, body);        // [f]
    lua_pushlightuserdata(state, context);  // [f, ctx]
    status = lua_pcall(state, 1, resultCount, 0);  // [results] or [error]
  };
  if (!RunGuarded(call, &fault_)) {
    lost_ = true;
    errorText_ = StringW::Printf(u"Exception code %.8lX at %08llX", fault_.code,
                                 static_cast<unsigned long long>(fault_.address));
    return false;
  }
  if (status != LUA_OK) {
    // The stack is restored also when taking the text runs out of memory.
    struct Restore {
      lua_State* state;
      int top;
      ~Restore() { lua_settop(state, top); }
    } restore{state, top};
    TakeError();
    return false;
  }
  return true;
}

void LuaScriptHost::TakeError() {
  lua_State* state = state_;
  std::string text;
  if (lua_type(state, -1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* bytes = lua_tolstring(state, -1, &length);
    text.assign(bytes, length);
  } else if (lua_type(state, -1) == LUA_TNUMBER) {
    // Turning a number into text allocates inside Lua: protected as well.
    lua_pushcfunction(state, ToTextBody);  // [error, f]
    lua_pushvalue(state, -2);              // [error, f, error]
    if (lua_pcall(state, 1, 1, 0) == LUA_OK) {
      std::size_t length = 0;
      const char* bytes = lua_tolstring(state, -1, &length);
      if (bytes != nullptr) text.assign(bytes, length);
    }
    lua_pop(state, 1);  // [error]
  }
  errorText_ = Utf8ToUtf16(text);
}

bool LuaScriptHost::RunFile(const std::string& path) {
  return Protected(RunFileBody, const_cast<char*>(path.c_str()), 0);
}

std::optional<int> LuaScriptHost::FirstMissingFunction(const char* const* names, int count) {
  MissingContext context{names, count, -1};
  if (!Protected(FirstMissingBody, &context, 0)) return std::nullopt;
  return context.missing;
}

bool LuaScriptHost::OpenLibraries() { return Protected(OpenLibrariesBody, nullptr, 0); }

bool LuaScriptHost::DefineInterface() { return Protected(DefineInterfaceBody, nullptr, 0); }

bool LuaScriptHost::CallIntegers(const char* name, const LuaArg* args, int argCount, std::int64_t* results,
                                 int resultCount) {
  CallContext context{name, args, argCount, false, results, resultCount};
  return Protected(CallBody, &context, 0);
}

bool LuaScriptHost::CallText(const char* name, std::string& text) {
  CallContext context{name, nullptr, 0, true, nullptr, 1};
  if (!Protected(CallBody, &context, 1)) return false;
  std::size_t length = 0;
  const char* bytes = lua_tolstring(state_, -1, &length);  // a string: no conversion
  std::string copy;
  try {
    copy.assign(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  } catch (...) {
    lua_pop(state_, 1);
    throw;
  }
  lua_pop(state_, 1);
  text = std::move(copy);
  return true;
}

}  // namespace kv
