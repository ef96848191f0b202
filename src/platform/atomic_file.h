// Writing a whole file so that readers only ever see the old or the new content.
//
// The bytes go to a fresh temporary file in the target's folder (same file
// system, so the final rename is atomic), are flushed with fsync, and the
// temporary file is renamed over the target; then the folder is synced so the
// rename itself survives a crash. Any failure (full disk, file-size limit, I/O
// error, missing folder) removes the temporary file and leaves the target as it
// was. A target that is a symbolic link is resolved first, so the link stays a
// link and the file it points to is replaced. An existing target's permission
// bits are kept; a new file gets 0666 minus the umask.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Writes size bytes at data to path (UTF-8). True on success; on failure false
// with a sentence naming the path and the system's reason in *error (when
// error is not null), and the file at path untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error);

inline bool WriteFileAtomically(const std::string& path, std::string_view text,
                                std::string* error) {
  return WriteFileAtomically(path, text.data(), text.size(), error);
}

}  // namespace kv
