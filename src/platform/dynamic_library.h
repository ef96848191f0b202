// A shared library loaded at run time (parser libraries).
//
// Open loads with RTLD_NOW, so a library whose imports cannot all be resolved
// fails at once with the loader's text instead of crashing at the first call,
// and with RTLD_LOCAL, so the symbols of one parser never satisfy another's.
// The object owns its handle and closes it when destroyed or reopened;
// Symbol looks a name up. Every failure keeps the loader's message (dlerror,
// which is per thread) in ErrorText.
#pragma once

#include <string>

namespace kv {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads the library at path (UTF-8); a name without a slash is searched
  // the loader's way. False with ErrorText on failure.
  bool Open(const std::string& path);
  // Unloads; pointers from Symbol become invalid. False with ErrorText when
  // the loader refused.
  bool Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // The address of an exported symbol, or null with ErrorText.
  void* Symbol(const char* name);
  template <typename Function>
  Function SymbolAs(const char* name) {
    return reinterpret_cast<Function>(Symbol(name));
  }

  const std::string& ErrorText() const { return error_text_; }

 private:
  void TakeLoaderError(const char* fallback);

  void* handle_ = nullptr;
  std::string error_text_;
};

}  // namespace kv
