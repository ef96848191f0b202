/*
 * Wraps dlopen, dlsym and dlclose around one owned handle. Each call clears dlerror first, so the
 * message read afterwards belongs to that call. Every failure path stores a text in error_text_.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

namespace kv {

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_text_(std::move(other.error_text_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  // A self-move would close the very handle it is about to take.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_text_ = std::move(other.error_text_);
  }
  return *this;
}

void DynamicLibrary::TakeLoaderError(const char* fallback) {
  const char* text = dlerror();
  error_text_ = text != nullptr ? text : fallback;
}

bool DynamicLibrary::Open(const std::string& path) {
  // Opening always drops any previous library and its error first.
  Close();
  error_text_.clear();
  if (path.empty()) {
    error_text_ = "No library name given";
    return false;
  }
  dlerror();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    TakeLoaderError("The library could not be loaded");
    return false;
  }
  return true;
}

bool DynamicLibrary::Close() {
  if (handle_ == nullptr) return true;
  // The handle is detached before dlclose, so the object no longer owns it even when unloading
  // fails.
  void* handle = std::exchange(handle_, nullptr);
  dlerror();
  if (dlclose(handle) != 0) {
    TakeLoaderError("The library could not be unloaded");
    return false;
  }
  return true;
}

void* DynamicLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) {
    error_text_ = "No library is loaded";
    return nullptr;
  }
  if (name == nullptr || *name == '\0') {
    error_text_ = "No symbol name given";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name);
  // A symbol may legitimately have the address 0 (an absolute symbol); only
  // dlerror tells a failed lookup apart.
  if (const char* text = dlerror()) {
    error_text_ = text;
    return nullptr;
  }
  // A zero address is still returned as found, but ErrorText notes it.
  if (address == nullptr) error_text_ = std::string("Symbol ") + name + " has the address 0";
  return address;
}

}  // namespace kv
