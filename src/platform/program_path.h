// Where the running program lives: the "$\" of directory options.
#pragma once

#include <string>

namespace kv {

// The directory of the running executable as the kernel reports it
// (/proc/self/exe), UTF-8, always ending with '/'. Empty when unknown.
std::string ProgramDirectory();

}  // namespace kv
